// The editor's read-only answers for playback and the content screens: a content's part, its
// attribute record with profile, thumbnail and marks, the stream attributes a player is set
// up with (and the scene after), an AVCHD clip's mark and the next clip's, a still's path
// with its judgement, and an M2PS content's part count.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

// Answers queries by reading the index through the editor's gate and filling the caller's output
// fields. Most queries first clear their outputs, then pass cattr_enter, check the pointers, turn
// a position into an index entry, and derive the answer from that entry. The two stream queries
// share cattr_stream; the second then looks for the following scene from the same position.
// Failures are reported through avi_edit_Fail under the function number of the query, so helpers
// behind the gate return plain error codes. Outputs filled before a failure are not cleared again.
enum : uint32_t {
    kCattrPartCount = 80,
    kCattrStream = 81,
    kCattrDcfPath = 82,
    kCattrNextAvchd = 84,
    kCattrStreamAndNext = 85,
    kCattrAttribute = 88,
};
constexpr uint32_t kCattrStill = 0;
constexpr uint32_t kCattrM2ps = 1;
constexpr uint32_t kCattrAvchd = 2;
constexpr uint32_t kCattrDateFolders = 0;
constexpr uint32_t kCattrMarkLimit = 100;
constexpr uint32_t kCattrPeriod25 = 3600;
constexpr uint32_t kCattrPeriod30 = 3003;
constexpr uint32_t kCattrTicksPerMs = 90;

// Skips a null pointer, so a query can reset its outputs before the gate has run and before the
// pointers are checked. The caller then sees defined values even when the editor refuses the call.
template <typename T>
void cattr_set(T* out, T value) {
    if (out != nullptr) *out = value;
}

// The gate of each query here. It traces, checks the editor's state and then sets the original
// property file open with mode 0, and the file is not touched if the state check refuses. A
// failure is already reported when this returns, so callers pass the code on without calling
// avi_edit_Fail again.
uint32_t cattr_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r == 0) r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

// Gathers the profile sources held by the editor (entry cache, default index, extension data) for
// one lookup. Callers treat id 0 as a content without a profile and do not call this for it.
uint32_t cattr_profile(avi_AVIndexEditor* editor, uint16_t id, avi_ProfileRecord* record) {
    return avi_common_GetProfileRecord(editor->head.owner, editor->values.pEntryCache, editor->head.setDef,
                                       editor->defaultProfileIndex, editor->extProfileData, editor->extProfileCount,
                                       editor->log, id, record);
}

// The 4:3 pixel aspect ratios, and square pixels at the 4:3 picture sizes.
uint32_t cattr_aspect_flag(uint32_t ratio, uint32_t size) {
    // Both arguments pack two 16-bit halves: 0x000A000B is the ratio 10:11, and 640 by 480 is 640
    // << 16 | 480. A 4:3 case gives 0 and the rest give 1, so a 1:1 ratio gives 0 at 640 by 480
    // but 1 at 1920 by 1080.
    if (ratio == 0x000A000B || ratio == 0x000C000B || ratio == 0x0014000B || ratio == 0x0018000B) return 0;
    if (ratio == 0x00010001 && (size == (320u << 16 | 240) || size == (640u << 16 | 480))) return 0;
    return 1;
}

// The common part of the stream queries over an M2PS content (part).
uint32_t cattr_stream(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                      uint32_t partIndex, uint32_t pathLength, char* path, uint64_t* size, avi_ProfileSummary* summary,
                      avi_StreamAttr* stream, qmf_AviEntryId* entry, qmf_AviEntryId seamless[2]) {
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId part = 0;
    uint8_t hasChildren = 0;
    uint32_t children = 0, stored = 0;
    avi_ContentFileName name{};
    avi_ContentInfo info{};
    // Each step needs the result of an earlier one: the part entry gives the name and info, and
    // the name gives the path. The first error skips the rest, and the entry and size are written
    // only once all four calls have succeeded.
    uint32_t r = avi_edit_GetContentPart(editor, listKind, kCattrM2ps, position, partIndex, &part);
    if (r == 0) r = avi_edit_GetContentInfo(editor, part, &hasChildren, &children, &name, &info);
    if (r == 0) r = avi_edit_MakeContentPath(editor, &name, pathLength, path);
    // This duration goes only into the summary. The tick count in the stream attributes is worked
    // out below from the info block.
    if (r == 0) r = avi_sdk_GetContentDuration(owner, part, &stored);
    if (r != 0) return r;
    *entry = part;
    *size = info.dataSize;
    // With a valid frame duration the ticks are calculated from it and the length in milliseconds,
    // and only the low word of the result is kept. Otherwise the length is scaled at 90 ticks a
    // millisecond, so 1000 ms becomes 90000.
    if (info.frameDurationValid != 0) {
        uint32_t high = 0, low = 0;
        if ((r = avi_sdk_CalcTimeA(owner, 1, info.frameDuration, info.durationMs, &high, &low)) != 0) return r;
        stream->durationTicks = low;
    } else {
        stream->durationTicks = info.durationMs * kCattrTicksPerMs;
    }
    // Part numbers start at 1 and 0 means the content itself, so both 0 and 1 count as the first
    // file.
    stream->firstFile = partIndex < 2 ? 1 : 0;
    if ((r = avi_sdk_GetPairedEntries(owner, part, &seamless[0], &seamless[1])) != 0) return r;
    // Only the first of the two paired entries decides the flag; the caller gets both ids.
    stream->seamless = seamless[0] != 0 ? 1 : 0;
    uint16_t id = 0;
    // A content without a profile is not an error. It returns 0 with path, size, entry, duration
    // and pairing filled in, while the summary and the picture and audio attributes keep the zeros
    // the caller set beforehand.
    if ((r = avi_sdk_GetContentProfileIndex(owner, part, &id)) != 0 || id == 0) return r;
    avi_ProfileRecord record{};
    uint32_t profileClass = 2;
    if ((r = cattr_profile(editor, id, &record)) != 0) return r;
    if ((r = avi_common_GetProfileClass(owner, editor->values.pEntryCache, editor->head.setDef,
                                        editor->defaultProfileIndex, editor->extProfileData, editor->extProfileCount,
                                        editor->log, id, &profileClass)) != 0)
        return r;
    // the record's words by their byte offsets: flags 24, picture size 44, pixel aspect 48,
    // audio codec 68, sampling rate 88, channels 92
    const uint32_t flags = record.words[24 / 4], picture = record.words[44 / 4], ratio = record.words[48 / 4],
                   audio = record.words[68 / 4], rate = record.words[88 / 4], channels = record.words[92 / 4];
    // The stored frame duration wins when it is valid. Otherwise the profile class picks a default
    // in ticks of 1/90000 second: class 1 gives 3600, which is 25 frames a second, and any other
    // class gives 3003, about 29.97.
    const uint32_t period = info.frameDurationValid != 0 ? info.frameDuration
                            : profileClass == 1         ? kCattrPeriod25
                                                        : kCattrPeriod30;
    stream->framePeriod = period;
    // The picture word holds the width in its high half and the height in its low half: 0x07800438
    // is 1920 by 1080.
    stream->width = static_cast<uint16_t>(picture >> 16);
    stream->height = static_cast<uint16_t>(picture);
    stream->aspectFlag = cattr_aspect_flag(ratio, picture);
    // Bit 0x1000 takes precedence and forces 0; without it the flag is 1 only if bit 0x8 is clear.
    // Flags 0 give 1, while 0x8, 0x1000 and 0x1008 give 0.
    stream->videoFlag = (flags & 0x1000) != 0 ? 0 : (flags & 0x8) == 0 ? 1 : 0;
    avi_edit_ConvAudioCodecKind(audio, &stream->audioCodec);
    stream->rate48k = rate == 48000 ? 1 : 0;
    stream->channels = channels;
    *summary = avi_ProfileSummary{period, picture, ratio, flags, audio, rate, channels, stored};
    return 0;
}

}  // namespace

// Resets the outputs, passes the gate and leaves the work to cattr_stream, which relies on that
// reset because it returns early for a content without a profile.
uint32_t avi_edit_GetStreamAttributes(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                      uint32_t partIndex, uint32_t pathLength, char* path, uint64_t* size,
                                      avi_ProfileSummary* summary, avi_StreamAttr* stream, qmf_AviEntryId* entry,
                                      qmf_AviEntryId seamless[2]) {
    constexpr uint32_t fn = kCattrStream;
    if (path != nullptr && pathLength != 0) path[0] = '\0';
    cattr_set(size, uint64_t{0});
    cattr_set(summary, avi_ProfileSummary{});
    cattr_set(stream, avi_StreamAttr{});
    cattr_set(entry, qmf_AviEntryId{0});
    if (seamless != nullptr) seamless[0] = seamless[1] = 0;
    uint32_t r = cattr_enter(editor, fn);
    if (r != 0) return r;
    // The pointers are checked only after the gate, so a refusal by the editor is reported in
    // preference to a missing argument.
    if (position == nullptr || path == nullptr || size == nullptr || summary == nullptr || stream == nullptr ||
        entry == nullptr || seamless == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    if ((r = cattr_stream(editor, listKind, position, partIndex, pathLength, path, size, summary, stream, entry,
                          seamless)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    return 0;
}

// Runs the same stream query as above, restricted to the date folders, and then searches for the
// next scene from the same position and part.
uint32_t avi_edit_GetStreamAttributesAndNext(avi_AVIndexEditor* editor, const avi_ContentPosition* position,
                                             uint32_t partIndex, uint32_t pathLength, char* path, uint64_t* size,
                                             avi_ProfileSummary* summary, avi_StreamAttr* stream,
                                             qmf_AviEntryId* entry, qmf_AviEntryId seamless[2], uint8_t* nextExists,
                                             avi_ContentPosition* next, qmf_AviEntryId* nextEntry,
                                             uint32_t* nextScene) {
    constexpr uint32_t fn = kCattrStreamAndNext;
    if (path != nullptr && pathLength != 0) path[0] = '\0';
    cattr_set(size, uint64_t{0});
    cattr_set(summary, avi_ProfileSummary{});
    cattr_set(stream, avi_StreamAttr{});
    cattr_set(entry, qmf_AviEntryId{0});
    if (seamless != nullptr) seamless[0] = seamless[1] = 0;
    cattr_set(nextExists, uint8_t{0});
    cattr_set(next, avi_ContentPosition{0, 0});
    cattr_set(nextEntry, qmf_AviEntryId{0});
    cattr_set(nextScene, 0u);
    uint32_t r = cattr_enter(editor, fn);
    if (r != 0) return r;
    if (position == nullptr || path == nullptr || size == nullptr || summary == nullptr || stream == nullptr ||
        entry == nullptr || seamless == nullptr || nextExists == nullptr || next == nullptr || nextEntry == nullptr ||
        nextScene == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    // The list kind is fixed because the next-scene search below reads the same position in the
    // date folders; both calls must use the same list.
    if ((r = cattr_stream(editor, kCattrDateFolders, position, partIndex, pathLength, path, size, summary, stream,
                          entry, seamless)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    uint32_t children = 0, left = 0;
    // If this search fails, the call returns an error although the stream outputs are already
    // filled. The two trailing counts are required by the call and not passed on.
    if ((r = avi_edit_GetNextScene(editor, kCattrM2ps, kCattrDateFolders, position, partIndex, nextExists, nextEntry,
                                   next, nextScene, &children, &left)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    return 0;
}

// Collects the answer in stages: the part entry, its dates and duration by kind, the profile, the
// thumbnail and finally the marks. The marks pointer may be null, in which case the mark header
// and count are still returned; the other pointers are required.
uint32_t avi_edit_GetContentAttribute(avi_AVIndexEditor* editor, uint32_t listKind, uint32_t kind,
                                      const avi_ContentPosition* position, uint32_t partIndex,
                                      avi_MarkRecord* marks, avi_ContentAttribute* attribute,
                                      avi_ProfileRecord* profile, avi_ThumbnailInfo* thumbnail,
                                      avi_MarkHeaderInfo* markHeader) {
    constexpr uint32_t fn = kCattrAttribute;
    // Only the profile is cleared before the gate. The attribute, thumbnail and mark header are
    // cleared after the pointer check, so they keep the caller's values if the call is refused
    // earlier.
    if (profile != nullptr) *profile = avi_ProfileRecord{};
    uint32_t r = cattr_enter(editor, fn);
    if (r != 0) return r;
    if (position == nullptr || attribute == nullptr || profile == nullptr || thumbnail == nullptr ||
        markHeader == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *attribute = avi_ContentAttribute{};
    *markHeader = avi_MarkHeaderInfo{};
    // The thumbnail structure carries the caller's picture buffer on the way in. The pointer is
    // saved across the reset, since clearing it would make the read below be skipped.
    uint8_t* const thumbnailBuffer = thumbnail->data;
    *thumbnail = avi_ThumbnailInfo{};
    thumbnail->data = thumbnailBuffer;
    if (kind != kCattrM2ps && kind != kCattrAvchd) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    // Opened before the lookups because the thumbnail read further down takes its picture from
    // this file; a failure here ends the query even if no thumbnail buffer was given.
    if ((r = avi_man_OpenThumPictFile(owner, editor->head.pAviFileMan, 0)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    qmf_AviEntryId part = 0;
    if ((r = avi_edit_GetContentPart(editor, listKind, kind, position, partIndex, &part)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    attribute->entry = part;
    // Stands for AVCHD clips and for part 0, where no further part follows. Only a numbered M2PS
    // part can change it below.
    attribute->lastPart = 1;
    // A clip's dates and duration come from its summary; its data size and seamless pair stay
    // zero.
    if (kind == kCattrAvchd) {
        avi_ContentSummary s{};
        if ((r = avi_edit_GetEntrySummary(editor, part, &s)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
        attribute->creationDate = s.creationDate;
        attribute->modificationDate = s.modificationDate;
        attribute->durationMs = s.durationMs;
    } else {
        uint8_t hasChildren = 0;
        uint32_t children = 0;
        avi_ContentFileName name{};
        avi_ContentInfo info{};
        if ((r = avi_edit_GetContentInfo(editor, part, &hasChildren, &children, &name, &info)) != 0 ||
            (r = avi_sdk_GetPairedEntries(owner, part, &attribute->seamless[0], &attribute->seamless[1])) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        attribute->creationDate = info.creationDate;
        attribute->modificationDate = info.modificationDate;
        attribute->durationMs = info.durationMs;
        attribute->dataSize = info.dataSize;
        // A numbered part is compared with its parent's child count: of three parts, part 3 gives
        // lastPart 1 and part 2 gives 0.
        if (partIndex != 0) {
            qmf_AviEntryId parent = 0;
            uint32_t parts = 0;
            if ((r = avi_sdk_GetParentEntry(owner, part, &parent)) != 0 ||
                (r = avi_sdk_GetChildEntryCount(owner, parent, &parts)) != 0)
                return avi_edit_Fail(editor, fn, r, __LINE__);
            attribute->lastPart = partIndex == parts ? 1 : 0;
        }
    }
    uint16_t id = 0;
    if ((r = avi_sdk_GetContentProfileIndex(owner, part, &id)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // Id 0 means no profile, and the record cleared at the start is returned as it is.
    if (id != 0 && (r = cattr_profile(editor, id, profile)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (partIndex <= 1) {
        // the thumbnail of the content itself, also for its first part
        qmf_AviEntryId holder = part;
        // The picture belongs to the whole content, so part 1 is looked up through its parent.
        // Part 0 is already the content, and parts from 2 on report no thumbnail.
        if (partIndex == 1 && (r = avi_sdk_GetParentEntry(owner, part, &holder)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        uint32_t found = 0, length = 0, complete = 0, read = 0;
        // Without a buffer nothing is read and found stays 0, so the thumbnail is reported as not
        // existing.
        if (thumbnail->data != nullptr &&
            (r = avi_edit_ReadThumbPicture(editor, holder, AVI_THUMBNAIL_BUFFER, &found, &length, &complete, &read,
                                           thumbnail->data)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        thumbnail->exists = found != 0 ? 1 : 0;
        if (found != 0) {
            // The total counts the four length bytes themselves, which are stored most significant
            // first. A picture of 1000 bytes gives 1004, stored as 00 00 03 EC.
            thumbnail->totalLength = length + 4;
            for (int i = 0; i < 4; ++i)
                thumbnail->lengthBytes[i] = static_cast<uint8_t>(thumbnail->totalLength >> (24 - 8 * i));
        }
    }
    uint32_t count = 0, ownerValue = 0, present = 0;
    uint16_t value16 = 0;
    uint8_t data[16] = {};
    if ((r = avi_edit_GetMarkHeader(editor, part, &count, &value16, &ownerValue, &present, data)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    if (present == 1) {
        // At most 100 marks are copied, so a caller passing marks needs room for that many
        // records. markCount below still gets the full number: with 250 marks, 100 are read and
        // 250 is reported.
        const uint32_t n = count < kCattrMarkLimit ? count : kCattrMarkLimit;
        if (n > 0 && marks != nullptr && (r = avi_edit_GetMarks(editor, part, 1, n, marks)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        markHeader->value16 = value16;
        std::memcpy(markHeader->data, data, sizeof data);
        attribute->markCount = count;
    }
    return 0;
}

// Steps through the clips in date-folder order. At the last clip it succeeds with nextExists 0 and
// the other next outputs zero, so callers must test that flag and not only the return code.
uint32_t avi_edit_GetNextAvchdContent(avi_AVIndexEditor* editor, const avi_ContentPosition* position,
                                      uint32_t* markNumber, uint8_t* nextExists, avi_ContentPosition* next,
                                      uint32_t* nextMarkNumber) {
    constexpr uint32_t fn = kCattrNextAvchd;
    cattr_set(markNumber, 0u);
    cattr_set(nextExists, uint8_t{0});
    cattr_set(next, avi_ContentPosition{0, 0});
    cattr_set(nextMarkNumber, 0u);
    uint32_t r = cattr_enter(editor, fn);
    if (r != 0) return r;
    if (position == nullptr || markNumber == nullptr || nextExists == nullptr || next == nullptr ||
        nextMarkNumber == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId clip = 0;
    uint32_t count = 0;
    // Besides the clip, this gives the number of clips in its date folder, which decides below
    // whether the next one is in the same folder.
    if ((r = avi_edit_GetContentAt(editor, kCattrAvchd, kCattrDateFolders, position, &clip, &count)) != 0 ||
        (r = avi_edit_GetMarkNumber(editor, clip, markNumber, nullptr)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    avi_ContentPosition to{};
    // With five clips in date folder 2, {2, 3} leads to {2, 4} and {2, 5} leads to {3, 1},
    // provided a third folder exists.
    if (position->contentNumber < count)
        to = {position->dateNumber, position->contentNumber + 1};
    else if (position->dateNumber < avi_cache_GetNumOfList(editor->values.pEntryCache, kCattrAvchd, kCattrDateFolders))
        to = {position->dateNumber + 1, 1};
    else
        return 0;
    // The new position is proved by a lookup before nextExists and next are set, so a failure here
    // leaves both at their reset values.
    if ((r = avi_edit_GetContentAt(editor, kCattrAvchd, kCattrDateFolders, &to, &clip, &count)) != 0 ||
        (r = avi_edit_GetMarkNumber(editor, clip, nextMarkNumber, nullptr)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    *nextExists = 1;
    *next = to;
    return 0;
}

uint32_t avi_edit_GetDcfContentPath(avi_AVIndexEditor* editor, const avi_ContentPosition* position,
                                    uint32_t pathLength, char* path, uint32_t* state, uint8_t* attributeFlag) {
    constexpr uint32_t fn = kCattrDcfPath;
    if (path != nullptr && pathLength != 0) path[0] = '\0';
    // The state starts at 2, the value that stands for a missing content in the judgement, so a
    // call that fails early does not report a good one.
    cattr_set(state, 2u);
    cattr_set(attributeFlag, uint8_t{0});
    uint32_t r = cattr_enter(editor, fn);
    if (r != 0) return r;
    if (position == nullptr || path == nullptr || state == nullptr || attributeFlag == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId still = 0;
    uint32_t count = 0;
    uint64_t size = 0;
    avi_ContentFileName name{};
    // The order matters: the judgement supplies the file name from which the path is then built.
    if ((r = avi_edit_GetContentAt(editor, kCattrStill, kCattrDateFolders, position, &still, &count)) != 0 ||
        (r = avi_edit_JudgeContentTree(editor, 0, still, state, attributeFlag, &size, &name)) != 0 ||
        (r = avi_edit_MakeContentPath(editor, &name, pathLength, path)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    return 0;
}

// Counts the direct children of the content's entry and judges the content as a whole. A count of
// 0 is a valid answer for a content that is not divided into parts and is addressed as part 0.
uint32_t avi_edit_GetM2psPartCount(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                   uint32_t* partCount, uint32_t* state) {
    constexpr uint32_t fn = kCattrPartCount;
    cattr_set(partCount, 0u);
    cattr_set(state, 2u);
    uint32_t r = cattr_enter(editor, fn);
    if (r != 0) return r;
    if (position == nullptr || partCount == nullptr || state == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId content = 0;
    uint32_t count = 0;
    uint8_t attributeFlag = 0;
    uint64_t size = 0;
    // The count is written before the judgement runs, so it can be filled even when the call
    // returns an error. The size and attribute flag are dropped, and no name is asked for because
    // no path is built.
    if ((r = avi_edit_GetContentAt(editor, kCattrM2ps, listKind, position, &content, &count)) != 0 ||
        (r = avi_sdk_GetChildEntryCount(editor->head.owner, content, partCount)) != 0 ||
        (r = avi_edit_JudgeContentTree(editor, 0, content, state, &attributeFlag, &size, nullptr)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    return 0;
}
