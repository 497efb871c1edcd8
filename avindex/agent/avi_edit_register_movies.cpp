// The registration of movies: M2PS recordings of one file or of several (a parent with its
// parts, the totals kept on the parent while the recording goes on), imported ones with
// their complete profiles and marks, and AVCHD clips with the MPLS entries that play them
// (made in number order, their clips appended, a mark each in the entry cache), and an MPLS
// entry's duration.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

// Registers movie contents in the index and sets the duration of an MPLS entry. An entry point
// passes the state check, clears its outputs, opens the original file, fills an avi_ContentRegInfo
// for the registration core, and on success notes the edit as waiting for a flush. For M2PS,
// m2psPending and m2psParent carry a recording from one call to the next, so its files must be
// registered in order; regmov_m2ps reads them to choose the way. An AVCHD clip is registered
// before its MPLS entry is touched, because that entry refers to it. A registration that fails
// past the state check marks the editor broken and the original for restoring.
enum : uint32_t {
    // These numbers tell avi_edit_Trace and avi_edit_Fail which operation or step is running. An
    // M2PS call reports under its own number and under that of the step it took, so a failed
    // append shows up under both 18 and 62.
    kRegMovAvchd = 14,
    kRegMovSingle = 15,
    kRegMovFirstPart = 17,
    kRegMovAppend = 18,
    kRegMovAvchdInner = 36,
    kRegMovAddClip = 42,
    kRegMovM2ps = 62,
    kRegMovImportAvchd = 89,
    kRegMovImportM2ps = 90,
    kRegMovImportSingle = 93,
    kRegMovImportFirstPart = 94,
    kRegMovImportAppend = 95,
    kRegMovMplsDuration = 109,
};
constexpr uint32_t kRegMovM2psKind = 1;
constexpr uint32_t kRegMovAvchdKind = 2;
// It lies past the six kinds that have a limit, so avi_edit_GetKindLimit would answer 0 for it. It
// is used to prepare the category folder, not to check a count.
constexpr uint32_t kRegMovMplsKind = 8;  // the MPLS folder's pseudo-kind
// The predefined profiles' format value of an AVCHD clip's AVC video.
constexpr uint32_t kRegMovAvchdFormat = 1;
// The item number given to avi_edit_Param when the recording under way has a parent without parts.
constexpr uint32_t kRegMovItemParentBroken = 14;
// A new MPLS entry: its zone the index's default, the blocks it starts with; its name record
// empty (code 255).
constexpr int16_t kRegMovDefaultZone = 0x7FFF;
constexpr uint32_t kRegMovMplsBlocks = 4;
constexpr uint8_t kRegMovNoName = 255;
// The editor state set when an MPLS duration change fails; regops_fail sets the same 10 for a
// failed registration.
constexpr uint32_t kRegMovBroken = 10;

// The three outputs of a registration, cleared first.
struct RegMovOut {
    qmf_AviEntryId* entry;
    avi_ContentPosition* id;
    uint8_t* newFolder;
    // All three outputs are mandatory. A missing one is refused after the gate, when those that
    // are present have already been cleared.
    bool valid() const { return entry != nullptr && id != nullptr && newFolder != nullptr; }
    // Null pointers are skipped because this runs before valid() is asked. It runs again on the
    // failure paths, so a caller gets zeros and not the ids of a half-made content.
    void clear() const {
        if (entry != nullptr) *entry = 0;
        if (id != nullptr) *id = avi_ContentPosition{0, 0};
        if (newFolder != nullptr) *newFolder = 0;
    }
};

// The gate, then the outputs cleared; a refusal of the gate leaves the editor as it is.
uint32_t regmov_gate(avi_AVIndexEditor* editor, uint32_t function, const RegMovOut& out) {
    avi_edit_Trace(editor, function);
    // The state is asked before the outputs are touched, so a refused caller still holds its old
    // output values.
    const uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    out.clear();
    return 0;
}

// The callers chain this behind their argument checks, so a null argument is refused before the
// file is opened, and ahead of the steps that may write to the index.
uint32_t regmov_open(avi_AVIndexEditor* editor) {
    return avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1);
}

// The kind kept on the medium and below its limit.
uint32_t regmov_count_check(avi_AVIndexEditor* editor, uint32_t kind) {
    // The count is taken before the new content is made, so equality already refuses: with a limit
    // of 100, the 100th content goes in at a count of 99 and the next is turned away at 100. The
    // kind indexes contSupport directly, so it must be a real kind; the callers pass the constants
    // 1 and 2.
    if (editor->head.contSupport[kind] == 0 ||
        avi_cache_GetContentNum(editor->values.pEntryCache, kind) >= avi_edit_GetKindLimit(kind))
        return AVI_ERR_KIND;
    return 0;
}

// Called once the content is in the index, so a failed registration leaves the earlier modify time
// and zone in place.
void regmov_record(avi_AVIndexEditor* editor, uint32_t time, int16_t zone) {
    editor->values.modifyState = AVI_MODIFY_NEED_FLUSH;
    editor->values.modifyTime = time;
    editor->values.modifyTzOffset = zone;
}

// A part made under the parent and added to its parts.
uint32_t regmov_add_part(avi_AVIndexEditor* editor, const avi_ContentRegInfo& part, const avi_ContentDateTimes* dateTimes,
                         const avi_ContentTimes& times, qmf_AviEntryId parent, qmf_AviEntryId* made) {
    // avi_edit_NewContentEntry hands out a number that is not needed here; the parts are counted
    // by the parent's children instead.
    uint32_t number = 0;
    // The 3 is the register type of a part. The new entry does not belong to the recording until
    // the attach below has succeeded as well, so the callers treat the two calls as one step.
    uint32_t r = avi_edit_NewContentEntry(editor, &part, &dateTimes->registration, &times, 3, parent, 0, made, &number);
    if (r == 0) r = avi_sdk_AttachChildEntry(editor->head.owner, parent, *made);
    return r;
}

// Way A: a part appended to the recording under way, its size and duration added to the
// parent's. The parent comes back as the content, with its id.
uint32_t regmov_append(avi_AVIndexEditor* editor, uint32_t step, const avi_ContentRegInfo& part,
                       const avi_ContentDateTimes* dateTimes, const avi_ContentTimes& times, const RegMovOut& out,
                       uint32_t* partCount, qmf_AviEntryId* made) {
    avi_edit_Trace(editor, step);
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId parent = 0;
    uint32_t contents = 0;
    // m2psParent holds a content position, not an entry id, so the parent's entry is looked up
    // again for each appended file.
    uint32_t r = avi_edit_GetContentAt(editor, kRegMovM2psKind, 0, &editor->m2psParent, &parent, &contents);
    if (r != 0) return avi_edit_Fail(editor, step, r, __LINE__);
    uint32_t children = 0;
    if ((r = avi_sdk_GetChildEntryCount(owner, parent, &children)) != 0) return avi_edit_Fail(editor, step, r, __LINE__);
    // regmov_first_part sets m2psPending after the first part is attached. A parent without
    // children at this point means that the index no longer agrees with the editor's state.
    if (children == 0) {
        avi_edit_Param(editor, kRegMovItemParentBroken, 0);
        return avi_edit_Fail(editor, step, AVI_ERR_INTERNAL, __LINE__);
    }
    // Counted before the new part is attached: a parent with 2 parts gives 3, which includes the
    // file being added.
    if (partCount != nullptr) *partCount = children + 1;
    if ((r = regmov_add_part(editor, part, dateTimes, times, parent, made)) != 0)
        return avi_edit_Fail(editor, step, r, __LINE__);
    // The totals are raised after the part is attached. If one of these calls fails, the part is
    // already in the index, and the entry point's failure exit has the original restored.
    uint32_t high = 0, low = 0, duration = 0;
    r = avi_sdk_GetContentValuePair24(owner, parent, &high, &low);
    if (r == 0) {
        // The size is stored as two 32-bit words and joined for the sum so that the carry is kept:
        // high 0 and low 0xFFFFFFF0 plus a part of 0x20 bytes make 0x100000010, stored as high 1
        // and low 0x10.
        const uint64_t size = (uint64_t{high} << 32 | low) + part.dataSize;
        r = avi_sdk_SetContentValuePair24(owner, parent, static_cast<uint32_t>(size >> 32), static_cast<uint32_t>(size));
    }
    if (r == 0) r = avi_sdk_GetContentDuration(owner, parent, &duration);
    if (r == 0) {
        // Added in 64 bits and held at 0xFFFFFFFF, so a very long recording keeps the largest
        // duration and does not wrap round to a short one.
        const uint64_t sum = uint64_t{duration} + part.duration;
        r = avi_sdk_SetContentDuration(owner, parent, sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum));
    }
    if (r != 0) return avi_edit_Fail(editor, step, r, __LINE__);
    *out.entry = parent;
    *out.id = editor->m2psParent;
    *out.newFolder = 0;
    // the edit dated by the part's content, not by its registration
    regmov_record(editor, times.contentCreationTime, times.timeZone);
    return 0;
}

// Way C: the parent registered with the first file as its part; the recording goes on.
uint32_t regmov_first_part(avi_AVIndexEditor* editor, uint32_t step, const avi_ContentRegInfo& parent,
                           const avi_ContentRegInfo& part, const avi_ContentDateTimes* dateTimes,
                           const avi_ContentTimes& times, const RegMovOut& out) {
    avi_edit_Trace(editor, step);
    // The parent is the content that counts against the limit. Parts appended later are not
    // checked again, so a recording that has started can go on at a full count.
    uint32_t r = regmov_count_check(editor, kRegMovM2psKind);
    if (r == 0) r = avi_edit_RegisterContent(editor, &parent, &dateTimes->registration, &times, 0, out.entry, out.id, out.newFolder);
    qmf_AviEntryId made = 0;
    // *out.entry now holds the parent just registered. The id of the part stays in made and is not
    // passed on; the caller works with the parent.
    if (r == 0) r = regmov_add_part(editor, part, dateTimes, times, *out.entry, &made);
    if (r != 0) return avi_edit_Fail(editor, step, r, __LINE__);
    // Set after both the parent and its first part exist, since regmov_append expects a parent
    // with at least one child. The id from the core is kept because the next append finds the
    // parent by it.
    editor->m2psPending = 1;
    editor->m2psParent = *out.id;
    regmov_record(editor, times.registerTime, times.timeZone);
    return 0;
}

// Way B: one file, one content.
uint32_t regmov_single(avi_AVIndexEditor* editor, uint32_t step, const avi_ContentRegInfo& content,
                       const avi_ContentDateTimes* dateTimes, const avi_ContentTimes& times, const RegMovOut& out) {
    // A single file leaves m2psPending at 0, so the next file starts a content of its own.
    avi_edit_Trace(editor, step);
    uint32_t r = regmov_count_check(editor, kRegMovM2psKind);
    if (r == 0)
        r = avi_edit_RegisterContent(editor, &content, &dateTimes->registration, &times, 0, out.entry, out.id, out.newFolder);
    if (r != 0) return avi_edit_Fail(editor, step, r, __LINE__);
    regmov_record(editor, times.registerTime, times.timeZone);
    return 0;
}

// The records of one file of a recording: as a part (register type 3), as a single content
// (0), and the parent a first file makes (2).
struct RegMovRecords {
    // Its size and duration are also what regmov_append adds to the parent's totals.
    avi_ContentRegInfo part;
    avi_ContentRegInfo single;
    // For an import it starts with the first file's size and duration, so the totals are right
    // from the first part on and each later part just has to be added.
    avi_ContentRegInfo parent;
};

// The way a file goes, by the recording under way and the last-part flag. The content's
// outputs and the new part (for the marks of an import) come back.
uint32_t regmov_m2ps(avi_AVIndexEditor* editor, const uint32_t steps[3], uint8_t lastPart, const RegMovRecords& records,
                     const avi_ContentDateTimes* dateTimes, const avi_ContentTimes& times, const RegMovOut& out,
                     uint32_t* partCount, uint8_t* continued, qmf_AviEntryId* newPart) {
    // A recording under way takes precedence over lastPart. Three files with lastPart 0, 0 and 1
    // go as first part, append, and append with close; one file with lastPart 1 and nothing
    // pending is a single content. The steps array holds the numbers for append, single and first
    // part, in that order.
    if (editor->m2psPending != 0) {
        uint32_t r = regmov_append(editor, steps[0], records.part, dateTimes, times, out, partCount, newPart);
        if (r != 0) return r;
        if (continued != nullptr) *continued = 1;
        // The recording is closed after the last append has succeeded. The position is cleared
        // together with the flag, so no old parent is left behind for a later recording.
        if (lastPart != 0) {
            editor->m2psPending = 0;
            editor->m2psParent = avi_ContentPosition{0, 0};
        }
        return 0;
    }
    // partCount is not written on this way; for a single content it stays at the 0 the caller set.
    if (lastPart != 0) return regmov_single(editor, steps[1], records.single, dateTimes, times, out);
    uint32_t r = regmov_first_part(editor, steps[2], records.parent, records.part, dateTimes, times, out);
    if (r == 0 && partCount != nullptr) *partCount = 1;
    return r;
}

// The MPLS entry of a number appended to the MPLS folder: the clip's times, an empty name,
// the index's default zone, its state 0.
uint32_t regmov_new_mpls_entry(avi_AVIndexEditor* editor, const avi_ContentTimes* times, qmf_AviEntryId* entry) {
    CS_AviAcsr* owner = editor->head.owner;
    // Value-initialised, so the fields other than the code go into the new entry as zeros.
    qmf_AviMovieInfo name{};
    name.stringId = kRegMovNoName;
    uint32_t r = avi_sdk_AppendType11Entry(owner, avi_cache_GetMplsFolder(editor->values.pEntryCache),
                                           times->registerTime, 0, times->contentCreationTime,
                                           times->contentModificationTime, 0, 0, 0, 0, &name, kRegMovDefaultZone,
                                           kRegMovMplsBlocks, entry);
    if (r != 0) return r;
    CS_AviMon::PrintError("New MPLS Entry entry_index", *entry);
    return avi_sdk_SetContentFlagBits6(owner, *entry, 0);
}

// The marks of a new content, when it has some.
uint32_t regmov_marks(avi_AVIndexEditor* editor, qmf_AviEntryId target, const avi_ContentTimes& times, uint32_t count,
                      const avi_MarkTable* marks) {
    // A count of 0 succeeds whatever marks holds, even null. The table and its records are
    // required once there is a mark to add.
    if (count == 0) return 0;
    if (marks == nullptr || marks->records == nullptr) return AVI_ERR_INTERNAL;
    return avi_edit_AddMarks(editor, target, times.registerTime, times.contentModificationTime, marks->value16,
                             marks->data, count, marks->records);
}

}  // namespace

// Fills the record of an imported file for one register type. Type 2, the parent, has no file of
// its own: the name may be null, and the name and the seamless flag stay zero. Any other type
// needs a name.
uint32_t avi_edit_MakeImportMovieRegInfo(avi_AVIndexEditor* editor, uint8_t seamless,
                                         const avi_ImportMovieDescription* description, const avi_Profile* profile,
                                         const char* fileName, uint32_t regType, uint64_t dataSize,
                                         avi_ContentRegInfo* record) {
    if (editor == nullptr || description == nullptr || profile == nullptr || record == nullptr ||
        (regType != 2 && fileName == nullptr))
        return AVI_ERR_INTERNAL;
    *record = avi_ContentRegInfo{};
    record->kind = kRegMovM2psKind;
    record->regType = regType;
    if (regType != 2) {
        avi_edit_SetRegFileName(fileName, record);
        record->seamless = seamless != 0 ? 1 : 0;
    }
    record->dataSize = dataSize;
    // The duration comes first because scaling writes nothing to the index, while the profile
    // lookup may add a profile to it.
    uint32_t r = avi_edit_ScaleDuration(editor, kRegMovImportM2ps, description->duration, &record->duration);
    if (r == 0) r = avi_edit_FindOrAddProfile(editor, profile, &record->profileId);
    return r;
}

// Takes the next file of a recording. For a recording of several files the caller gets the
// parent's entry and id back each time, not those of the part. continued becomes 1 from the second
// file on, and partCount gives the parts so far, or 0 for a single content.
uint32_t avi_edit_RegisterM2PSContent(avi_AVIndexEditor* editor, const avi_MovieDescription* description,
                                      const char* fileName, const avi_ContentDateTimes* dateTimes, uint8_t lastPart,
                                      qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                      uint8_t* newDateFolder, uint32_t* partCount, uint8_t* continued) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRegMovM2ps, AVI_ERR_NULL_HANDLE, __LINE__);
    const RegMovOut out{contentEntry, entryId, newDateFolder};
    uint32_t r = regmov_gate(editor, kRegMovM2ps, out);
    if (r != 0) return r;
    if (partCount != nullptr) *partCount = 0;
    if (continued != nullptr) *continued = 0;
    avi_ContentTimes times{};
    RegMovRecords records{};
    // From here on a step runs only while r is 0, so the first error reaches the common exit
    // unchanged. The gate's refusal has already returned and does not pass that exit, which breaks
    // the editor.
    if (!out.valid() || description == nullptr || fileName == nullptr || dateTimes == nullptr) r = AVI_ERR_INTERNAL;
    if (r == 0) r = avi_edit_MakeContentTimes(editor, dateTimes, &times);
    if (r == 0) r = regmov_open(editor);
    // A part is seamless by the caller's flag; the single file and the parent as the
    // description has it (none for the parent).
    if (r == 0) r = avi_edit_MakeMovieRegInfo(editor, description, fileName, 3, &records.part);
    // All three records are built before the way is chosen. A failure in one of them stops the
    // call, even if that record would not have been used.
    if (r == 0) r = avi_edit_MakeMovieRegInfo(editor, description, fileName, 0, &records.single);
    if (r == 0) r = avi_edit_MakeMovieRegInfo(editor, description, fileName, 2, &records.parent);
    if (r == 0) {
        records.part.seamless = description->seamless != 0 ? 1 : 0;
        static constexpr uint32_t kSteps[3] = {kRegMovAppend, kRegMovSingle, kRegMovFirstPart};
        qmf_AviEntryId part = 0;
        r = regmov_m2ps(editor, kSteps, lastPart, records, dateTimes, times, out, partCount, continued, &part);
    }
    if (r != 0) {
        // The parent may have been registered before a later step failed, so its entry and id are
        // taken back from the caller.
        out.clear();
        return avi_edit_RegisterFail(editor, kRegMovM2ps, r, __LINE__);
    }
    return 0;
}

// Takes the same three ways as avi_edit_RegisterM2PSContent, but the profile comes complete and is
// added to the index if it is not known there, and the file's marks are added after the
// registration.
uint32_t avi_edit_RegisterImportM2PSContent(avi_AVIndexEditor* editor, const char* fileName, uint64_t dataSize,
                                            const avi_ContentDateTimes* dateTimes,
                                            const avi_ImportMovieDescription* description, const avi_Profile* profile,
                                            const avi_MarkTable* marks, qmf_AviEntryId* contentEntry,
                                            avi_ContentPosition* entryId, uint8_t* newDateFolder) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRegMovImportM2ps, AVI_ERR_NULL_HANDLE, __LINE__);
    const RegMovOut out{contentEntry, entryId, newDateFolder};
    uint32_t r = regmov_gate(editor, kRegMovImportM2ps, out);
    if (r != 0) return r;
    avi_ContentTimes times{};
    RegMovRecords records{};
    if (!out.valid() || fileName == nullptr || dateTimes == nullptr || description == nullptr || profile == nullptr)
        r = AVI_ERR_INTERNAL;
    if (r == 0) r = avi_edit_MakeContentTimes(editor, dateTimes, &times);
    if (r == 0) r = regmov_open(editor);
    // an imported part is always seamless with the one before it
    if (r == 0) r = avi_edit_MakeImportMovieRegInfo(editor, 1, description, profile, fileName, 3, dataSize, &records.part);
    if (r == 0) r = avi_edit_MakeImportMovieRegInfo(editor, 0, description, profile, fileName, 0, dataSize, &records.single);
    if (r == 0) r = avi_edit_MakeImportMovieRegInfo(editor, 0, description, profile, fileName, 2, dataSize, &records.parent);
    // Read before regmov_m2ps runs, because that call changes the flag: a first part sets it and a
    // last part clears it. Read afterwards, it would send the marks of both to the wrong entry.
    const bool appending = editor->m2psPending != 0;
    qmf_AviEntryId part = 0;
    if (r == 0) {
        static constexpr uint32_t kSteps[3] = {kRegMovImportAppend, kRegMovImportSingle, kRegMovImportFirstPart};
        // An import reports neither the part count nor the continuation; the null pointers are
        // skipped further down.
        r = regmov_m2ps(editor, kSteps, description->lastPart, records, dateTimes, times, out, nullptr, nullptr, &part);
    }
    if (r != 0) {
        out.clear();
        return avi_edit_RegisterFail(editor, kRegMovImportM2ps, r, __LINE__);
    }
    // The marks go on the new part, else on the content (or parent) registered; their failure
    // is reported, the registration stands.
    r = regmov_marks(editor, appending ? part : *out.entry, times, description->markCount, marks);
    // avi_edit_Fail is used here and not avi_edit_RegisterFail, so the outputs stay filled and the
    // original is not marked for restoring.
    if (r != 0) return avi_edit_Fail(editor, kRegMovImportM2ps, r, __LINE__);
    return 0;
}

// Puts a registered clip into the MPLS entry of a number, making the entry when it is the next one
// due. mplsNumber and itemIndex both count from 0. Errors are just reported here; breaking the
// editor is left to the AVCHD registrations that call this.
uint32_t avi_edit_AddClipToMplsEntry(avi_AVIndexEditor* editor, const avi_ContentTimes* times, uint32_t mplsNumber,
                                     uint32_t itemIndex, qmf_AviEntryId clip, uint32_t* markNumber,
                                     qmf_AviEntryId* mplsEntry) {
    avi_edit_Trace(editor, kRegMovAddClip);
    if (markNumber != nullptr) *markNumber = 0;
    if (mplsEntry != nullptr) *mplsEntry = 0;
    // 0xFFFFFFFF is refused because the lookup below uses mplsNumber + 1, which would wrap round
    // to 0.
    if (editor == nullptr || times == nullptr || markNumber == nullptr || mplsEntry == nullptr || mplsNumber == 0xFFFFFFFFu)
        return avi_edit_Fail(editor, kRegMovAddClip, AVI_ERR_INTERNAL, __LINE__);
    // The folder has to exist before its entries are looked up or a new one is appended to it.
    uint32_t r = avi_edit_PrepareCategoryFolder(editor, kRegMovMplsKind, times);
    if (r != 0) return avi_edit_Fail(editor, kRegMovAddClip, r, __LINE__);
    avi_EntryCache* cache = editor->values.pEntryCache;
    CS_AviAcsr* owner = editor->head.owner;
    uint8_t exists = 0;
    qmf_AviEntryId entry = 0;
    // The cache counts its entries from 1 and the caller from 0, so mplsNumber 3 asks for position
    // 4.
    if ((r = avi_cache_GetMplsEntryAt(cache, mplsNumber + 1, &exists, &entry)) != 0)
        return avi_edit_Fail(editor, kRegMovAddClip, r, __LINE__);
    if (exists != 0) {
        // With 2 clips in the entry, an itemIndex of 0 or 1 is refused and 2 is accepted. 5 is
        // accepted too, and the index itself is not passed on: the clip is simply added as a
        // reference.
        uint32_t clips = 0;
        if ((r = avi_sdk_GetReferenceDstEntryCount(owner, entry, &clips)) != 0)
            return avi_edit_Fail(editor, kRegMovAddClip, r, __LINE__);
        // An entry is made together with its first clip, so one without clips is an inconsistent
        // index and not a place to append to.
        if (clips == 0) return avi_edit_Fail(editor, kRegMovAddClip, AVI_ERR_INTERNAL, __LINE__);
        // a clip is only appended, at or behind the entry's last one
        if (itemIndex < clips) return avi_edit_Fail(editor, kRegMovAddClip, AVI_ERR_RANGE, __LINE__);
    } else {
        // With 3 entries present, a new one must have number 3 and itemIndex 0; number 4 would
        // leave a gap in the numbering.
        uint32_t entries = 0;
        if ((r = avi_cache_GetMplsEntryNum(cache, &entries)) != 0)
            return avi_edit_Fail(editor, kRegMovAddClip, r, __LINE__);
        // the MPLS entries are made in number order, each with its first clip
        if (entries != mplsNumber || itemIndex != 0) return avi_edit_Fail(editor, kRegMovAddClip, AVI_ERR_RANGE, __LINE__);
        if ((r = regmov_new_mpls_entry(editor, times, &entry)) != 0) return avi_edit_Fail(editor, kRegMovAddClip, r, __LINE__);
    }
    *mplsEntry = entry;
    if ((r = avi_sdk_AddReference(owner, entry, clip)) != 0) return avi_edit_Fail(editor, kRegMovAddClip, r, __LINE__);
    // The mark comes after the reference, so no mark number is handed out for a clip that the
    // entry does not refer to.
    if ((r = avi_cache_AddMark(cache, entry, markNumber)) != 0) return avi_edit_Fail(editor, kRegMovAddClip, r, __LINE__);
    return 0;
}

// Registers a clip and lets an MPLS entry play it. The array gives the creation time first and the
// modification time second. markNumber is as mandatory as the three common outputs and is cleared
// with them on failure.
uint32_t avi_edit_RegisterAVCHDContent(avi_AVIndexEditor* editor, const avi_AvchdDescription* description,
                                       const avi_DateTime* registration,
                                       const avi_DateTime contentCreationAndModification[2], uint32_t* markNumber,
                                       qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                       uint8_t* newDateFolder) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRegMovAvchd, AVI_ERR_NULL_HANDLE, __LINE__);
    const RegMovOut out{contentEntry, entryId, newDateFolder};
    uint32_t r = regmov_gate(editor, kRegMovAvchd, out);
    if (r != 0) return r;
    if (markNumber != nullptr) *markNumber = 0;
    if (!out.valid() || markNumber == nullptr || description == nullptr || registration == nullptr ||
        contentCreationAndModification == nullptr)
        r = AVI_ERR_INTERNAL;
    if (r == 0) r = regmov_open(editor);
    // This trace stands outside the chain of checks, so it is written even when an argument was
    // refused or the open failed.
    avi_edit_Trace(editor, kRegMovAvchdInner);
    // No file name or size is filled in for a clip; both stay zero from the initialisation.
    avi_ContentRegInfo record{};
    record.kind = kRegMovAvchdKind;
    record.regType = 1;
    if (r == 0) r = avi_edit_ScaleDuration(editor, kRegMovAvchd, description->movie.duration, &record.duration);
    if (r == 0) r = avi_edit_FindMovieProfile(editor, &description->movie, kRegMovAvchdFormat, &record.profileId);
    avi_ContentTimes times{};
    // An AVCHD clip brings no further times, so zeroed ones take the last two places in
    // avi_edit_MakeTimes.
    const avi_DateTime none{};
    if (r == 0) r = avi_edit_MakeTimes(editor, registration, contentCreationAndModification, &none, &none, &times);
    if (r == 0) r = regmov_count_check(editor, kRegMovAvchdKind);
    if (r == 0) r = avi_edit_RegisterContent(editor, &record, registration, &times, 0, out.entry, out.id, out.newFolder);
    qmf_AviEntryId mpls = 0;
    // The clip's entry must exist first, since the MPLS entry refers to it by id. If this step
    // fails, the clip is already registered with nothing to play it, which is why the failure exit
    // has the original restored.
    if (r == 0)
        r = avi_edit_AddClipToMplsEntry(editor, &times, description->mplsNumber, description->itemIndex, *out.entry,
                                        markNumber, &mpls);
    if (r != 0) {
        out.clear();
        if (markNumber != nullptr) *markNumber = 0;
        return avi_edit_RegisterFail(editor, kRegMovAvchd, r, __LINE__);
    }
    regmov_record(editor, times.registerTime, times.timeZone);
    return 0;
}

// Follows the steps of avi_edit_RegisterAVCHDContent, with a complete profile in place of the
// predefined ones and with the clip's own times and marks.
uint32_t avi_edit_RegisterImportAVCHDContent(avi_AVIndexEditor* editor, uint32_t mplsNumber, uint32_t itemIndex,
                                             uint32_t duration, const avi_DateTime* registration,
                                             const avi_ClipDescription* clip, const avi_Profile* profile,
                                             const avi_MarkTable* marks, qmf_AviEntryId* contentEntry,
                                             avi_ContentPosition* entryId, uint8_t* newDateFolder) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRegMovImportAvchd, AVI_ERR_NULL_HANDLE, __LINE__);
    const RegMovOut out{contentEntry, entryId, newDateFolder};
    uint32_t r = regmov_gate(editor, kRegMovImportAvchd, out);
    if (r != 0) return r;
    if (!out.valid() || registration == nullptr || clip == nullptr || profile == nullptr) r = AVI_ERR_INTERNAL;
    if (r == 0) r = regmov_open(editor);
    avi_ContentRegInfo record{};
    record.kind = kRegMovAvchdKind;
    record.regType = 1;
    if (r == 0) r = avi_edit_FindOrAddProfile(editor, profile, &record.profileId);
    if (r == 0) r = avi_edit_ScaleDuration(editor, kRegMovImportAvchd, duration, &record.duration);
    avi_ContentTimes times{};
    const avi_DateTime none{};
    // clip may be null when r is not 0, so its times are read only after the checks have passed.
    const avi_DateTime content[2] = {r == 0 ? clip->creation : none, r == 0 ? clip->modification : none};
    if (r == 0) r = avi_edit_MakeTimes(editor, registration, content, &none, &none, &times);
    if (r == 0) r = regmov_count_check(editor, kRegMovAvchdKind);
    if (r == 0) r = avi_edit_RegisterContent(editor, &record, registration, &times, 0, out.entry, out.id, out.newFolder);
    // avi_edit_AddClipToMplsEntry insists on somewhere to put the mark number and the entry;
    // neither is returned to the importer.
    uint32_t mark = 0;
    qmf_AviEntryId mpls = 0;
    if (r == 0) r = avi_edit_AddClipToMplsEntry(editor, &times, mplsNumber, itemIndex, *out.entry, &mark, &mpls);
    // Here the marks belong to the registration: unlike in the M2PS import, a failure to add them
    // clears the outputs and breaks the editor.
    if (r == 0) r = regmov_marks(editor, *out.entry, times, clip->markCount, marks);
    if (r != 0) {
        out.clear();
        return avi_edit_RegisterFail(editor, kRegMovImportAvchd, r, __LINE__);
    }
    regmov_record(editor, times.registerTime, times.timeZone);
    return 0;
}

// Sets the duration of the MPLS entry at a position counted from 0 in the folder. Once the state
// check is passed, any failure, a position past the end included, marks the original for restoring
// and the editor as broken.
uint32_t avi_edit_SetMplsEntryDuration(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t index,
                                       uint32_t milliseconds) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRegMovMplsDuration, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kRegMovMplsDuration);
    uint32_t r = avi_edit_CheckState(editor, kRegMovMplsDuration);
    if (r != 0) return avi_edit_Fail(editor, kRegMovMplsDuration, r, __LINE__);
    uint32_t time = 0;
    // A null dateTime becomes an error here, so the read of its zone at the end is reached only
    // with a valid pointer.
    r = dateTime == nullptr ? AVI_ERR_INTERNAL : avi_lib_LocalDateTimeToSec(dateTime, &time);
    if (r == 0) r = regmov_open(editor);
    CS_AviAcsr* owner = editor->head.owner;
    const qmf_AviEntryId folder = avi_cache_GetMplsFolder(editor->values.pEntryCache);
    uint32_t entries = 0;
    qmf_AviEntryId entry = 0;
    uint32_t duration = 0;
    // A folder of 0 means there is no MPLS folder, and so no entry that could take a duration.
    if (r == 0 && folder == 0) r = avi_edit_Fail(editor, kRegMovMplsDuration, AVI_ERR_UNEXPECTED, __LINE__);
    if (r == 0) r = avi_sdk_GetType11EntryCount(owner, folder, &entries);
    // With 3 entries, index 2 is the last one and index 3 is refused.
    if (r == 0 && index >= entries) r = avi_edit_Fail(editor, kRegMovMplsDuration, AVI_ERR_RANGE, __LINE__);
    if (r == 0) r = avi_sdk_GetType11EntryList(owner, folder, index, 1, &entry);
    // Converted by the same helper as the durations of registered contents, so the index holds
    // both in the same units.
    if (r == 0) r = avi_edit_ScaleDuration(editor, kRegMovMplsDuration, milliseconds, &duration);
    if (r == 0) r = avi_sdk_SetContentDuration(owner, entry, duration);
    if (r != 0) {
        if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
        avi_edit_SetState(editor, kRegMovBroken);
        return r;
    }
    regmov_record(editor, time, dateTime->td);
    return 0;
}
