// The editor's AVCHD clip queries: a clip's mark number across the MPLS entries, the mark a
// new clip would get, the clips before and after a position with their marks and durations,
// a clip's attribute record with its profile's codes, and an entry's times. None changes the
// index.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

// Turns a clip, a list position or a profile number into mark numbers, durations, attribute codes
// or times. Queries given a position or an MPLS number start in marks_enter, which checks the
// editor's state and opens the property file; those given an entry id or a profile number only
// trace, so the gated queries can call them as inner steps. A position is first resolved to an
// entry id, and the mark number, duration and attributes are then read from that id. Having no
// neighbour or no profile is an ordinary answer with return code 0, not an error.
enum : uint32_t {
    kMarksGetNewMarkNo = 30,
    kMarksGetAvchdContentAttribute = 159,
    kMarksGetMarkNo = 167,
    kMarksGetNextMprEntryId = 168,
    kMarksGetPrevMprEntryId = 169,
    kMarksGetContentTimes = 188,
    kMarksGetClipMarkNo = 189,
    kMarksGetAvchdAttribute = 191,
    kMarksGetProfileAttributes = 275,
    kMarksGetAvchdContentAttributeById = 292,
};
constexpr uint32_t kMarksAvchd = 2;
constexpr uint32_t kMarksDateFolders = 0;
constexpr uint32_t kMarksPlayLists = 1;
// This bit overrides the rest of the flags word: with it set, marks_flags gives 0 for both flags
// and leaves the scan code at 2.
constexpr uint32_t kMarksFlagsUnknown = 0x1000;
constexpr uint32_t kMarksFlagInterlace = 0x8;
// This code and the two below equal the fallbacks of avi_edit_ConvVideoFlagKind,
// avi_edit_ConvAudioCodecKind and avi_edit_ConvFrameRateKind. A profile number of 0 and an
// unrecognised value therefore look the same to a caller, so keep both sides equal.
constexpr uint32_t kMarksScanUnknown = 2;
constexpr uint32_t kMarksAudioUnknown = 8;
constexpr uint32_t kMarksFrameRateUnknown = 6;
// A clip whose profile gives no picture is shown as a full HD one.
constexpr uint16_t kMarksDefaultWidth = 1920;
constexpr uint16_t kMarksDefaultHeight = 1080;
constexpr uint32_t kMarksDefaultAspect = 1;

// Skipping a null output lets a query clear its results before it has checked its pointers. T is
// deduced from both arguments, so the value must have the output's exact type, hence 0u and
// uint8_t{0} at the calls.
template <typename T>
void marks_set(T* out, T value) {
    if (out != nullptr) *out = value;
}

// A public query's entry: no editor 4105, the trace, the gate and the original property file
// opened for reading.
uint32_t marks_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    // The function number decides which states admit the call. The numbers passed in here have no
    // case of their own in avi_edit_AdmitsFunction, so these queries run only in state 0.
    uint32_t r = avi_edit_CheckState(editor, function);
    // The file is touched only after the gate has passed, so a refused call leaves its open mode
    // alone.
    if (r == 0) r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    // A refused state and a failed open are both reported here, which is why callers hand the code
    // on without calling avi_edit_Fail again.
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

// The clip at a position and its mark number and duration.
uint32_t marks_of(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                  uint32_t* contentCount, uint32_t* markNumber, uint32_t* duration) {
    qmf_AviEntryId clip = 0;
    uint32_t count = 0;
    uint32_t r = avi_edit_GetContentAt(editor, kMarksAvchd, listKind, position, &clip, &count);
    // Needs a non-null markNumber, which the callers check beforehand. The MPLS entry is not
    // wanted here, and avi_edit_GetClipMarkNo accepts null for it.
    if (r == 0) r = avi_edit_GetClipMarkNo(editor, clip, markNumber, nullptr);
    uint8_t overflow = 0;
    if (r == 0 && duration != nullptr) r = avi_edit_GetContentDuration(editor, clip, duration, &overflow);
    marks_set(contentCount, count);
    // The code is returned unreported; the calling query passes it to avi_edit_Fail under its own
    // function number.
    return r;
}

// The three codes of a profile's flags word.
void marks_flags(uint32_t kind, uint32_t flags, uint8_t* pictureFlag, uint8_t* secondFlag, uint32_t* scanCode) {
    // Flags 0x100008 with kind 2 give picture flag 1, second flag 0 because of bit 0x8, and scan
    // code 0. Adding 0x1000 turns the result into 0, 0 and 2.
    const bool unknown = (flags & kMarksFlagsUnknown) != 0;
    *pictureFlag = unknown ? 0 : 1;
    *secondFlag = unknown || (flags & kMarksFlagInterlace) != 0 ? 0 : 1;
    *scanCode = kMarksScanUnknown;
    // Only AVCHD profiles get a scan code from their flags; for other kinds it stays 2, whatever
    // bit 0x8 says.
    if (!unknown && kind == kMarksAvchd) avi_edit_ConvVideoFlagKind(flags, scanCode);
}

// Shared body of the two content attribute queries. They differ in the list searched and in the
// function number, which serves the trace, the gate and the error reports.
uint32_t marks_attribute(avi_AVIndexEditor* editor, uint32_t function, uint32_t listKind,
                         const avi_ContentPosition* position, uint32_t* markNumber, avi_AvchdAttribute* attribute) {
    // Cleared ahead of the gate, so a call refused for its state or its pointers does not leave an
    // earlier clip's values behind.
    marks_set(markNumber, 0u);
    if (attribute != nullptr) std::memset(attribute, 0, sizeof *attribute);
    uint32_t r = marks_enter(editor, function);
    if (r != 0) return r;
    // Tested after the gate, so a call in the wrong state gets the state error even when its
    // pointers are bad too.
    if (position == nullptr || markNumber == nullptr || attribute == nullptr)
        return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId clip = 0;
    uint32_t count = 0;
    // The order matters, since the later two steps need the entry id found by the first. The chain
    // stops at the first failure, and a mark number already read then stays in the output, so the
    // return code must be checked before the values are used.
    if ((r = avi_edit_GetContentAt(editor, kMarksAvchd, listKind, position, &clip, &count)) != 0 ||
        (r = avi_edit_GetClipMarkNo(editor, clip, markNumber, nullptr)) != 0 ||
        (r = avi_edit_GetAVCHDAttribute(editor, clip, attribute)) != 0)
        return avi_edit_Fail(editor, function, r, __LINE__);
    // A reference, so the defaults below land in the caller's record.
    avi_ContentSummary& s = attribute->summary;
    // After this block profileValid is 1 with or without a real profile, so it no longer tells the
    // two apart. avi_edit_GetAVCHDAttribute returns the summary without this substitution.
    if (s.profileValid == 0) {
        s.profileValid = 1;
        s.width = kMarksDefaultWidth;
        s.height = kMarksDefaultHeight;
        s.aspect = kMarksDefaultAspect;
    }
    return 0;
}

}  // namespace

// Stops the build if a field change alters the record's size, so such a change has to be
// deliberate.
static_assert(sizeof(avi_AvchdAttribute) == 56);

// Looks up the profile's record and converts its words to API codes. bitRate receives the record's
// raw value, while rateCode is a table index that counts only when foundFlag is 1. There is no
// state check, as avi_edit_GetAVCHDAttribute calls this in the middle of gated queries.
uint32_t avi_edit_GetProfileAttributes(avi_AVIndexEditor* editor, uint32_t kind, uint16_t profileNumber,
                                       uint32_t* audioType, uint32_t* secondTypeCode, uint8_t* pictureFlag,
                                       uint8_t* secondFlag, uint32_t* scanCode, uint32_t* frameRateCode,
                                       uint8_t* foundFlag, uint32_t* rateCode, uint32_t* bitRate) {
    constexpr uint32_t fn = kMarksGetProfileAttributes;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    // All nine outputs are required, and they are tested before the first write, so one missing
    // pointer leaves the others untouched.
    if (audioType == nullptr || secondTypeCode == nullptr || pictureFlag == nullptr || secondFlag == nullptr ||
        scanCode == nullptr || frameRateCode == nullptr || foundFlag == nullptr || rateCode == nullptr ||
        bitRate == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *audioType = kMarksAudioUnknown;
    *secondTypeCode = 0;
    *pictureFlag = 0;
    *secondFlag = 0;
    *scanCode = kMarksScanUnknown;
    *frameRateCode = kMarksFrameRateUnknown;
    *foundFlag = 0;
    *rateCode = 0;
    *bitRate = 0;
    // Must stay below the defaults: profile 0 means no profile, and the caller then gets audio 8,
    // scan 2, frame rate 6 and zeros for the rest.
    if (profileNumber == 0) return 0;
    avi_ProfileRecord record{};
    const uint32_t r = avi_common_GetProfileRecord(editor->head.owner, editor->values.pEntryCache,
                                                   editor->head.setDef, editor->defaultProfileIndex,
                                                   editor->extProfileData, editor->extProfileCount, editor->log,
                                                   profileNumber, &record);
    // On this path the outputs still hold the defaults stored above.
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // the record's words by their byte offsets: flags 24, average bit rate 28, frame rate 36,
    // audio codec 68, channels 92
    const uint32_t flags = record.words[24 / 4], rate = record.words[28 / 4], frameRate = record.words[36 / 4],
                   audio = record.words[68 / 4], channels = record.words[92 / 4];
    avi_edit_ConvAudioCodecKind(audio, audioType);
    avi_edit_ConvChannelKind(channels, secondTypeCode);
    marks_flags(kind, flags, pictureFlag, secondFlag, scanCode);
    avi_edit_ConvFrameRateKind(frameRate, frameRateCode);
    // The kind selects the rate table: 14000 gives found 1 and code 5 for kind 2, but found 0 for
    // any other kind, where rateCode keeps the 0 stored earlier.
    avi_edit_ConvBitRateKind(kind, rate, foundFlag, rateCode);
    *bitRate = rate;
    return 0;
}

// Joins the entry's summary with the picture flag, second flag and scan code of its profile.
// Unlike marks_attribute it puts in no default picture size.
uint32_t avi_edit_GetAVCHDAttribute(avi_AVIndexEditor* editor, qmf_AviEntryId clip, avi_AvchdAttribute* attribute) {
    constexpr uint32_t fn = kMarksGetAvchdAttribute;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    if (attribute == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    std::memset(attribute, 0, sizeof *attribute);
    // The memset leaves 0 here, which is a real scan code, so the unknown code has to be stored
    // before the early return for a clip without a profile.
    attribute->scanCode = kMarksScanUnknown;
    uint32_t r = avi_edit_GetEntrySummary(editor, clip, &attribute->summary);
    uint16_t profile = 0;
    if (r == 0) r = avi_sdk_GetContentProfileIndex(editor->head.owner, clip, &profile);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (profile == 0) return 0;
    // avi_edit_GetProfileAttributes refuses null outputs, so these locals take the results that
    // the attribute record does not use.
    uint32_t audio = 0, second = 0, frameRate = 0, rateCode = 0, bitRate = 0;
    uint8_t found = 0;
    if ((r = avi_edit_GetProfileAttributes(editor, kMarksAvchd, profile, &audio, &second, &attribute->pictureFlag,
                                           &attribute->secondFlag, &attribute->scanCode, &frameRate, &found,
                                           &rateCode, &bitRate)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    return 0;
}

uint32_t avi_edit_GetAVCHDContentAttribute(avi_AVIndexEditor* editor, uint32_t listKind,
                                           const avi_ContentPosition* position, uint32_t* markNumber,
                                           avi_AvchdAttribute* attribute) {
    return marks_attribute(editor, kMarksGetAvchdContentAttribute, listKind, position, markNumber, attribute);
}

// Here clip is a position of date number and content number, not an entry id, and it is looked up
// among the date folders.
uint32_t avi_edit_GetAVCHDContentAttributeById(avi_AVIndexEditor* editor, const avi_ContentPosition* clip,
                                               uint32_t* markNumber, avi_AvchdAttribute* attribute) {
    return marks_attribute(editor, kMarksGetAvchdContentAttributeById, kMarksDateFolders, clip, markNumber,
                           attribute);
}

// Neither checks the state nor opens the property file; marks_of and marks_attribute call it after
// marks_enter has done both.
uint32_t avi_edit_GetClipMarkNo(avi_AVIndexEditor* editor, qmf_AviEntryId clip, uint32_t* markNumber,
                                qmf_AviEntryId* mplsEntry) {
    constexpr uint32_t fn = kMarksGetClipMarkNo;
    marks_set(markNumber, 0u);
    marks_set(mplsEntry, qmf_AviEntryId{0});
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    // Only markNumber is required. A null mplsEntry means the caller does not need the MPLS entry
    // that holds the mark.
    if (markNumber == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    // the mark's number across the MPLS entries is the clip's
    const uint32_t r = avi_edit_GetMarkNumber(editor, clip, markNumber, mplsEntry);
    return r != 0 ? avi_edit_Fail(editor, fn, r, __LINE__) : 0;
}

// Both mplsNumber and itemIndex count from 0. With 3 MPLS entries, numbers 0 to 2 name existing
// ones, and 3 with item 0 stands for an entry yet to be made.
uint32_t avi_edit_GetNewMarkNo(avi_AVIndexEditor* editor, uint32_t mplsNumber, uint32_t itemIndex,
                               uint32_t* markNumber) {
    constexpr uint32_t fn = kMarksGetNewMarkNo;
    marks_set(markNumber, 0u);
    uint32_t r = marks_enter(editor, fn);
    if (r != 0) return r;
    // UINT32_MAX is refused because the + 1 in the lookup below would wrap it to 0.
    if (markNumber == nullptr || mplsNumber == UINT32_MAX) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    avi_EntryCache* cache = editor->values.pEntryCache;
    uint8_t exists = 0;
    qmf_AviEntryId mpls = 0;
    // The cache counts MPLS entries from 1, hence the + 1.
    if ((r = avi_cache_GetMplsEntryAt(cache, mplsNumber + 1, &exists, &mpls)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    if (exists != 0) {
        uint32_t clips = 0;
        if ((r = avi_sdk_GetReferenceDstEntryCount(editor->head.owner, mpls, &clips)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        // An existing MPLS entry is expected to refer to at least one clip. With 5 clips, item
        // indexes 0 to 4 are then refused and 5 is the place to append.
        if (clips == 0) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
        // new clips are only appended
        if (itemIndex < clips) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    } else {
        uint32_t entries = 0;
        if ((r = avi_cache_GetMplsEntryNum(cache, &entries)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
        // A new MPLS entry can only follow the last one, and its first clip must be item 0, so
        // numbers cannot be skipped.
        if (mplsNumber != entries || itemIndex != 0) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
        mpls = 0;  // none: the next mark after all of them
    }
    // The number depends on the MPLS entry alone; itemIndex is used only for the checks above.
    if ((r = avi_cache_GetNextMarkNo(cache, mpls, markNumber)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    return 0;
}

uint32_t avi_edit_GetMarkNo(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                            uint32_t* markNumber, uint32_t* duration) {
    constexpr uint32_t fn = kMarksGetMarkNo;
    marks_set(markNumber, 0u);
    marks_set(duration, 0u);
    uint32_t r = marks_enter(editor, fn);
    if (r != 0) return r;
    if (position == nullptr || markNumber == nullptr || duration == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    // The mark number is written before the duration is read, so it can be filled in even though
    // the call fails.
    if ((r = marks_of(editor, listKind, position, nullptr, markNumber, duration)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    return 0;
}

// From content 3 of 5 on date 2 the next is {2, 4}; from content 5 of 5 it is {3, 1} if there is a
// third date. With no next clip the call returns 0 and existsFlag stays 0.
uint32_t avi_edit_GetNextMprEntryId(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                    uint8_t* existsFlag, uint32_t* markNumber, avi_ContentPosition* next,
                                    uint32_t* duration) {
    constexpr uint32_t fn = kMarksGetNextMprEntryId;
    marks_set(existsFlag, uint8_t{0});
    marks_set(markNumber, 0u);
    marks_set(duration, 0u);
    if (next != nullptr) *next = avi_ContentPosition{0, 0};
    uint32_t r = marks_enter(editor, fn);
    if (r != 0) return r;
    if (position == nullptr || existsFlag == nullptr || markNumber == nullptr || next == nullptr || duration == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId clip = 0;
    uint32_t count = 0;
    // The given position must itself resolve, because its folder's content count decides between
    // stepping within the folder and moving to the next date.
    if ((r = avi_edit_GetContentAt(editor, kMarksAvchd, listKind, position, &clip, &count)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    avi_ContentPosition to{};
    if (position->contentNumber < count) {
        to = {position->dateNumber, position->contentNumber + 1};
    } else if (listKind == kMarksPlayLists) {
        return 0;  // no next clip across the play lists
    } else if (position->dateNumber < avi_cache_GetNumOfList(editor->values.pEntryCache, kMarksAvchd, listKind)) {
        // Reached only while dateNumber is below the number of lists. Numbers count from 1, so the
        // last date equals that number and ends the walk.
        to = {position->dateNumber + 1, 1};
    } else {
        return 0;
    }
    // existsFlag and next are set only after this succeeds, so a flag of 1 means that the mark
    // number, position and duration are all filled.
    if ((r = marks_of(editor, listKind, &to, nullptr, markNumber, duration)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    *existsFlag = 1;
    *next = to;
    return 0;
}

// Mirror of avi_edit_GetNextMprEntryId, but the given position is not looked up; only its numbers
// are used. From {3, 1} with 7 clips on date 2 the answer is {2, 7}.
uint32_t avi_edit_GetPrevMprEntryId(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                    uint8_t* existsFlag, uint32_t* markNumber, avi_ContentPosition* previous,
                                    uint32_t* duration) {
    constexpr uint32_t fn = kMarksGetPrevMprEntryId;
    marks_set(existsFlag, uint8_t{0});
    marks_set(markNumber, 0u);
    marks_set(duration, 0u);
    if (previous != nullptr) *previous = avi_ContentPosition{0, 0};
    uint32_t r = marks_enter(editor, fn);
    if (r != 0) return r;
    if (position == nullptr || existsFlag == nullptr || markNumber == nullptr || previous == nullptr ||
        duration == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    avi_ContentPosition to{};
    // Content numbers start at 1, so only 2 and up have a neighbour in the same folder.
    if (position->contentNumber >= 2) {
        to = {position->dateNumber, position->contentNumber - 1};
    } else if (position->dateNumber >= 2) {
        qmf_AviEntryId folder = 0;
        uint32_t count = 0;
        // Called for the count, which is also the number of that folder's last clip; the folder id
        // is not used further.
        if ((r = avi_edit_GetDateFolderAt(editor, kMarksAvchd, listKind, position->dateNumber - 1, &folder,
                                          &count)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        if (count == 0) return 0;  // an empty folder holds no last clip
        to = {position->dateNumber - 1, count};
    } else {
        // At the first clip of the first date the call succeeds with existsFlag 0.
        return 0;
    }
    if ((r = marks_of(editor, listKind, &to, nullptr, markNumber, duration)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    *existsFlag = 1;
    *previous = to;
    return 0;
}

// The creation time is in UTC seconds and is returned without the zone offset applied, so a caller
// wanting local time has to combine the two.
uint32_t avi_edit_GetContentTimes(avi_AVIndexEditor* editor, qmf_AviEntryId entry, int16_t* timeZoneOffset,
                                  uint32_t* creationTime, uint32_t* modificationTime) {
    constexpr uint32_t fn = kMarksGetContentTimes;
    marks_set(timeZoneOffset, int16_t{0});
    marks_set(creationTime, 0u);
    marks_set(modificationTime, 0u);
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    if (timeZoneOffset == nullptr || creationTime == nullptr || modificationTime == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    // The three reads stop at the first failure, and values read before it stay in the outputs.
    uint32_t r = avi_edit_GetEntryTimeZone(editor, entry, timeZoneOffset);
    if (r == 0) r = avi_sdk_GetContentCreationTime(editor->head.owner, entry, creationTime);
    if (r == 0) r = avi_sdk_GetContentModificationTime(editor->head.owner, entry, modificationTime);
    return r != 0 ? avi_edit_Fail(editor, fn, r, __LINE__) : 0;
}
