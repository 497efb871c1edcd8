// The registration of a file the camera wrote or imported: stills (DCF), MP4 movies (MPEG-4
// visual or AVC) and plain contents, each made a content of its kind through the
// registration core once the kind is kept on the medium and below its limit; and the
// profile of an import found among the index's profiles or added to them.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

// Registers stills, MP4 movies and plain files as contents, and holds helpers that the other movie
// registrations share. An operation goes through regops_begin, fills a zeroed avi_ContentRegInfo
// and ends in regops_register, which checks the kind and calls the registration core. The broken
// flag from regops_begin separates two sorts of refusal: one at the state check is returned as it
// is, a later one goes through regops_fail. A still or movie for which no predefined profile is
// found is the exception and skips regops_fail. Imports take their profile from
// avi_edit_FindOrAddProfile, which may write to the index before the content is registered.
enum : uint32_t {
    // A second number traced inside avi_edit_RegisterPlainContent; that operation's failures are
    // reported under kRegOpsPlainContent.
    kRegOpsPlain = 38,
    kRegOpsImportDcfInFolder = 99,
    kRegOpsImportDcf = 100,
    kRegOpsImportMp4 = 101,
    kRegOpsDcf = 116,
    kRegOpsPlainContent = 127,
    kRegOpsMp4 = 135,
    kRegOpsDcfInFolder = 16,
};
// Kinds run from 0 to 5. This bounds the limit table and guards the support flags in
// regops_register.
constexpr uint32_t kRegOpsKinds = 6;
// The words of a predefined profile row that stand before its 96-byte data block; the comparison
// starts behind them.
constexpr uint32_t kRegOpsProfileHeadWords = 11;
constexpr uint32_t kRegOpsTableFull = 0xFFFF;
constexpr uint32_t kRegOpsItemTimeBase = 46;

// The set definition's limit of a kind: its table runs by kinds 2, 1, 0, 3, 4, 5.
uint32_t regops_limit(uint32_t kind) {
    // Kind 0 reads entryLimits[2] and kind 2 reads entryLimits[0]; the other kinds read the slot
    // of their own number. The table is not bounds-checked here, so a caller must first test the
    // kind against kRegOpsKinds.
    static constexpr uint32_t kSlot[kRegOpsKinds] = {2, 1, 0, 3, 4, 5};
    return CS_AviSetDef::GetSetSpec()->entryLimits[kSlot[kind]];
}

// The 96-byte profile-data block of a profile: its video part of 52 bytes and its audio part
// of 44, each its size, its tag, a zero byte and the three 8-bit values, a zero word and the
// codec tag with the values.
void regops_block(const avi_Profile& p, uint32_t block[AVI_PROFILE_DATA_SIZE / 4]) {
    // The gaps have to be zero because the block is compared whole by memcmp. A stray byte in one
    // of them would make a known profile look new and add it a second time.
    std::memset(block, 0, AVI_PROFILE_DATA_SIZE);
    // In words, the video part's 52 bytes fill words 0 to 12, so the audio part starts at word 13.
    // Its 44 bytes are 11 words and end at word 23, the last of the 24 in the block.
    block[0] = 52;
    block[1] = 0x56505246;  // 'VPRF'
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&block[2]);
    std::memcpy(bytes + 1, p.video8, 3);
    block[4] = p.videoTag;
    for (int i = 0; i < 8; ++i) block[5 + i] = p.video[i];
    block[13] = 44;
    block[14] = 0x41505246;  // 'APRF'
    bytes = reinterpret_cast<uint8_t*>(&block[15]);
    std::memcpy(bytes + 1, p.audio8, 3);
    block[17] = p.audioTag;
    for (int i = 0; i < 6; ++i) block[18 + i] = p.audio[i];
}

// The outputs of a registration, cleared first.
struct RegOpsOut {
    qmf_AviEntryId* entry;
    avi_ContentPosition* id;
    uint8_t* newFolder;
    bool valid() const { return entry != nullptr && id != nullptr && newFolder != nullptr; }
    // It accepts null pointers because regops_begin clears the outputs before it asks valid().
    void clear() const {
        if (entry != nullptr) *entry = 0;
        if (id != nullptr) *id = avi_ContentPosition{0, 0};
        if (newFolder != nullptr) *newFolder = 0;
    }
};

// A failure of the registration: the editor broken and the original to be restored; the
// three legacy operations answer a refused argument as the internal failure.
uint32_t regops_fail(avi_AVIndexEditor* editor, uint32_t function, uint32_t r, uint32_t line, bool rangeAsInternal) {
    // Reported with the code as it came, ahead of the mapping below. Where a caller receives
    // AVI_ERR_INTERNAL for a range error, the report still says AVI_ERR_RANGE.
    avi_edit_Fail(editor, function, r, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, 10);
    return rangeAsInternal && r == AVI_ERR_RANGE ? AVI_ERR_INTERNAL : r;
}

// A record ready: the kind checked, the content registered, the edit recorded.
uint32_t regops_register(avi_AVIndexEditor* editor, uint32_t function, const avi_ContentRegInfo& record,
                         const avi_ContentDateTimes* dateTimes, const avi_ContentTimes& times, uint32_t mode,
                         const RegOpsOut& out, bool rangeAsInternal) {
    const uint32_t kind = record.kind;
    // The bound is tested first because the kind indexes both the support flags and the limit
    // table. An unknown kind, an unsupported one and a full one all give AVI_ERR_KIND.
    if (kind >= kRegOpsKinds || editor->head.contSupport[kind] == 0 ||
        avi_cache_GetContentNum(editor->values.pEntryCache, kind) >= regops_limit(kind))
        return regops_fail(editor, function, AVI_ERR_KIND, __LINE__, rangeAsInternal);
    // The mode is passed straight through to the core: the two in-folder operations give 0, the
    // others in this file give 1.
    const uint32_t r = avi_edit_RegisterContent(editor, &record, &dateTimes->registration, &times, mode, out.entry,
                                                out.id, out.newFolder);
    if (r != 0) {
        // Cleared again, so a failed call hands back zeros whatever the core had written by then.
        out.clear();
        return regops_fail(editor, function, r, __LINE__, rangeAsInternal);
    }
    // Reached only with the content registered. The edit is dated by the registration time, not by
    // the time the content was created.
    editor->values.modifyState = AVI_MODIFY_NEED_FLUSH;
    editor->values.modifyTime = times.registerTime;
    editor->values.modifyTzOffset = times.timeZone;
    return 0;
}

// The steps every operation begins with: the gate, the outputs cleared, the original opened
// for writing and the times converted. A refusal before the outputs is the gate's alone.
uint32_t regops_begin(avi_AVIndexEditor* editor, uint32_t function, const avi_ContentDateTimes* dateTimes,
                      const RegOpsOut& out, avi_ContentTimes* times, bool* broken) {
    *broken = false;
    avi_edit_Trace(editor, function);
    // Until the state is accepted, broken stays false and the outputs keep their old values; the
    // caller then returns r directly, without regops_fail.
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    out.clear();
    *broken = true;
    // Arguments are checked before the file is opened. As broken is true by now, a null argument
    // counts as a failed registration and puts the editor in the broken state.
    if (!out.valid() || dateTimes == nullptr) return AVI_ERR_INTERNAL;
    if ((r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1)) != 0) return r;
    return avi_edit_MakeContentTimes(editor, dateTimes, times);
}

// The duration in the index's units, saturating past 32 bits; 4114 for a base of 0.
uint32_t regops_duration(avi_AVIndexEditor* editor, uint32_t function, uint32_t milliseconds, uint32_t* duration) {
    // A base of 0 cannot be divided by, so it is reported with its item number and refused before
    // the division.
    const uint32_t base = CS_AviSetDef::GetSetSpec()->durationTimeScale;
    if (base == 0) {
        avi_edit_Param(editor, kRegOpsItemTimeBase, base);
        return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
    }
    // The product is formed in 64 bits and the division rounds down. With a defaultValue of 90000
    // and a base of 1000, 2000 ms become 180000; 50000000 ms would make 4500000000, which is past
    // 32 bits and is held at 4294967295.
    const uint64_t scaled = uint64_t{milliseconds} * editor->values.defaultValue / base;
    *duration = scaled > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
    return 0;
}

// Splits a name into its first character, kept as the root code, and the rest: ABC gives the code
// of A and the relative name BC.
void regops_name(const char* fileName, avi_ContentRegInfo* record) {
    record->rootCode = static_cast<uint8_t>(fileName[0]);
    // Zeroed first, so a short name is padded with zeros. A name that fills all AVI_REL_NAME_SIZE
    // bytes has no closing zero, and a longer one is cut there without an error.
    std::memset(record->relName, 0, sizeof record->relName);
    // An empty name ends here, because reading fileName[1] would go past its terminator.
    if (record->rootCode == 0) return;
    for (uint32_t i = 0; i < AVI_REL_NAME_SIZE && fileName[1 + i] != '\0'; ++i) record->relName[i] = fileName[1 + i];
}

// A still of the set definition's still profiles (fn 116 and 16).
uint32_t regops_dcf(avi_AVIndexEditor* editor, uint32_t function, uint32_t mode,
                    const avi_StillDescription* description, const char* fileName,
                    const avi_ContentDateTimes* dateTimes, const RegOpsOut& out) {
    if (editor == nullptr) return avi_edit_Fail(editor, function, AVI_ERR_NULL_HANDLE, __LINE__);
    // Number 116 answers range errors as internal ones in regops_fail; the in-folder number 16
    // passes them on unchanged.
    const bool legacy = function == kRegOpsDcf;
    avi_ContentTimes times{};
    bool broken = false;
    uint32_t r = regops_begin(editor, function, dateTimes, out, &times, &broken);
    if (r == 0 && (description == nullptr || fileName == nullptr)) r = AVI_ERR_INTERNAL;
    if (r != 0) return broken ? regops_fail(editor, function, r, __LINE__, legacy) : r;
    avi_ContentRegInfo record{};
    if ((r = avi_edit_MakeStillRegInfo(editor, description, fileName, &record)) != 0) {
        // no still profile of that size: the caller's to mend, the index is untouched
        if (r == AVI_ERR_RANGE) return avi_edit_Fail(editor, function, r, __LINE__);
        return regops_fail(editor, function, r, __LINE__, legacy);
    }
    // Set after the record is made, so the content is registered as a still whatever kind the
    // helper left in it.
    record.kind = 0;
    return regops_register(editor, function, record, dateTimes, times, mode, out, legacy);
}

// An imported still of a complete profile (fn 100 and 99).
uint32_t regops_import_dcf(avi_AVIndexEditor* editor, uint32_t function, uint32_t mode, const char* fileName,
                           uint64_t dataSize, const avi_ContentDateTimes* dateTimes, const avi_Profile* profile,
                           const RegOpsOut& out) {
    if (editor == nullptr) return avi_edit_Fail(editor, function, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_ContentTimes times{};
    bool broken = false;
    uint32_t r = regops_begin(editor, function, dateTimes, out, &times, &broken);
    if (r == 0 && (fileName == nullptr || profile == nullptr)) r = AVI_ERR_INTERNAL;
    if (r != 0) return broken ? regops_fail(editor, function, r, __LINE__, false) : r;
    // The kind is not set below: the 0 from the initialisation is already the still kind.
    avi_ContentRegInfo record{};
    regops_name(fileName, &record);
    record.dataSize = dataSize;
    // An unknown profile is written to the index here, before the kind and its limit are checked.
    // If the registration is then refused, regops_fail has the original restored, so the added
    // profile does not have to be taken out separately.
    if ((r = avi_edit_FindOrAddProfile(editor, profile, &record.profileId)) != 0)
        return regops_fail(editor, function, r, __LINE__, false);
    return regops_register(editor, function, record, dateTimes, times, mode, out, false);
}

}  // namespace

// Finds a profile's id by comparing whole data blocks: first with the predefined rows, then with
// the profiles held in memory, then with those stored in the index, read one at a time. A block
// that matches nowhere is added. Ids count from 1, so a *profileId of 0 means that none was found
// or made.
uint32_t avi_edit_FindOrAddProfile(avi_AVIndexEditor* editor, const avi_Profile* profile, uint16_t* profileId) {
    if (profileId != nullptr) *profileId = 0;
    if (editor == nullptr || profile == nullptr || profileId == nullptr) return AVI_ERR_INTERNAL;
    uint32_t block[AVI_PROFILE_DATA_SIZE / 4];
    regops_block(*profile, block);
    CS_AviSetDef* setDef = editor->head.setDef;
    // Without a set definition there are simply no rows to compare, and the search goes on with
    // the other two sources.
    const uint32_t rows = setDef != nullptr ? setDef->GetProfDefCount() : 0;
    for (uint32_t row = 0; row < rows && row < AVI_EDIT_PROFILE_DEFS; ++row) {
        if (std::memcmp(block, &setDef->GetProfDef(row)->words[kRegOpsProfileHeadWords], sizeof block) != 0) continue;
        // A non-zero value is the id this predefined row already has in the index. With 0 the row
        // matches but has no id yet, so avi_edit_AddProfileData is asked for one.
        if (editor->defaultProfileIndex[row] != 0) {
            *profileId = editor->defaultProfileIndex[row];
            return 0;
        }
        return avi_edit_AddProfileData(editor, row, profileId, 1);
    }
    // This list holds at most AVI_EDIT_EXT_PROFILES profiles. One that found no room in it is
    // still met by the slower scan of the index below.
    for (uint32_t i = 0; i < editor->extProfileCount && i < AVI_EDIT_EXT_PROFILES; ++i)
        if (std::memcmp(block, editor->extProfileData[i].data, sizeof block) == 0) {
            *profileId = editor->extProfileData[i].id;
            return 0;
        }
    CS_AviAcsr* owner = editor->head.owner;
    const qmf_AviEntryId info = avi_cache_GetProfileInfo(editor->values.pEntryCache);
    uint16_t count = 0;
    uint32_t r = avi_sdk_GetProfileDataCount(owner, info, &count);
    if (r != 0) return r;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[AVI_PROFILE_DATA_SIZE];
        // Record i has the id i + 1, so a match at i = 4 gives id 5. A read error ends the search
        // at once; going on could add a profile that is already there.
        if ((r = avi_sdk_GetProfileDataList(owner, info, i, 1, record)) != 0) return r;
        if (std::memcmp(block, record, sizeof block) == 0) {
            *profileId = static_cast<uint16_t>(i + 1);
            return 0;
        }
    }
    // A full table takes no more: the new id would not fit its 16 bits.
    if (count >= kRegOpsTableFull) return AVI_ERR_INTERNAL;
    // The new record goes behind the stored ones, so its id is the old count plus 1: with 7 stored
    // profiles it gets 8.
    if ((r = avi_sdk_AddProfileData(owner, info, block)) != 0) return r;
    *profileId = static_cast<uint16_t>(count + 1);
    // Remembering the new profile spares the next import with the same one the scan of the index.
    // With the list full, the profile is stored all the same and just not remembered.
    if (editor->extProfileCount < AVI_EDIT_EXT_PROFILES) {
        avi_ExtProfile& ext = editor->extProfileData[editor->extProfileCount++];
        ext.id = *profileId;
        std::memcpy(ext.data, block, sizeof ext.data);
    }
    return 0;
}

// Registers a recorded MP4 file. avcFlag decides both the kind and the format word of the profile
// search, so the two agree: 5 goes with 1, and 4 goes with 0.
uint32_t avi_edit_RegisterMP4Content(avi_AVIndexEditor* editor, const avi_Mp4Description* description,
                                     const char* fileName, const avi_ContentDateTimes* dateTimes,
                                     qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                     uint8_t* newDateFolder) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRegOpsMp4, AVI_ERR_NULL_HANDLE, __LINE__);
    const RegOpsOut out{contentEntry, entryId, newDateFolder};
    avi_ContentTimes times{};
    bool broken = false;
    uint32_t r = regops_begin(editor, kRegOpsMp4, dateTimes, out, &times, &broken);
    if (r == 0 && (description == nullptr || fileName == nullptr)) r = AVI_ERR_INTERNAL;
    if (r != 0) return broken ? regops_fail(editor, kRegOpsMp4, r, __LINE__, true) : r;
    avi_ContentRegInfo record{};
    record.kind = description->avcFlag != 0 ? 5 : 4;
    regops_name(fileName, &record);
    record.dataSize = description->movie.dataSize;
    record.seamless = description->movie.seamless;
    if ((r = regops_duration(editor, kRegOpsMp4, description->movie.duration, &record.duration)) != 0)
        return regops_fail(editor, kRegOpsMp4, r, __LINE__, true);
    // The rows' format word tells AVC (1) from MPEG-4 visual (0).
    r = avi_edit_FindMovieProfile(editor, &description->movie, description->avcFlag != 0 ? 1 : 0, &record.profileId);
    // No predefined profile fits the movie. The caller gets AVI_ERR_RANGE itself, not the internal
    // error that regops_fail would make of it, and the editor is not marked broken, since no
    // content has been made.
    if (r == AVI_ERR_RANGE) return avi_edit_Fail(editor, kRegOpsMp4, r, __LINE__);
    if (r != 0) return regops_fail(editor, kRegOpsMp4, r, __LINE__, true);
    return regops_register(editor, kRegOpsMp4, record, dateTimes, times, 1, out, true);
}

// Registers an imported MP4 file. There is no AVC flag here; the kind follows from the codec tag
// in the profile's video part.
uint32_t avi_edit_RegisterImportMP4Content(avi_AVIndexEditor* editor, const char* fileName, uint64_t dataSize,
                                           uint32_t duration, const avi_ContentDateTimes* dateTimes,
                                           const avi_Profile* profile, qmf_AviEntryId* contentEntry,
                                           avi_ContentPosition* entryId, uint8_t* newDateFolder) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRegOpsImportMp4, AVI_ERR_NULL_HANDLE, __LINE__);
    const RegOpsOut out{contentEntry, entryId, newDateFolder};
    avi_ContentTimes times{};
    bool broken = false;
    uint32_t r = regops_begin(editor, kRegOpsImportMp4, dateTimes, out, &times, &broken);
    if (r == 0 && (fileName == nullptr || profile == nullptr)) r = AVI_ERR_INTERNAL;
    if (r != 0) return broken ? regops_fail(editor, kRegOpsImportMp4, r, __LINE__, false) : r;
    avi_ContentRegInfo record{};
    // Two codec tags have an MP4 kind. Any other is refused before the profile lookup could add it
    // to the index, yet the refusal passes regops_fail, so the editor ends up broken.
    if (profile->videoTag == AVI_CODEC_AVC)
        record.kind = 5;
    else if (profile->videoTag == AVI_CODEC_MPEG4)
        record.kind = 4;
    else
        return regops_fail(editor, kRegOpsImportMp4, AVI_ERR_RANGE, __LINE__, false);
    regops_name(fileName, &record);
    record.dataSize = dataSize;
    if ((r = regops_duration(editor, kRegOpsImportMp4, duration, &record.duration)) != 0)
        return regops_fail(editor, kRegOpsImportMp4, r, __LINE__, false);
    if ((r = avi_edit_FindOrAddProfile(editor, profile, &record.profileId)) != 0)
        return regops_fail(editor, kRegOpsImportMp4, r, __LINE__, false);
    return regops_register(editor, kRegOpsImportMp4, record, dateTimes, times, 1, out, false);
}

// Shares regops_dcf with the in-folder form; the two differ in the mode given to the core and in
// how a range error is answered.
uint32_t avi_edit_RegisterDCFContent(avi_AVIndexEditor* editor, const avi_StillDescription* description,
                                     const char* fileName, const avi_ContentDateTimes* dateTimes,
                                     qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                     uint8_t* newDateFolder) {
    return regops_dcf(editor, kRegOpsDcf, 1, description, fileName, dateTimes,
                      RegOpsOut{contentEntry, entryId, newDateFolder});
}

// Mode 0 sets this apart from avi_edit_RegisterDCFContent, and its number keeps AVI_ERR_RANGE as
// it is.
uint32_t avi_edit_RegisterDCFContentInFolder(avi_AVIndexEditor* editor, const avi_StillDescription* description,
                                             const char* fileName, const avi_ContentDateTimes* dateTimes,
                                             qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                             uint8_t* newDateFolder) {
    return regops_dcf(editor, kRegOpsDcfInFolder, 0, description, fileName, dateTimes,
                      RegOpsOut{contentEntry, entryId, newDateFolder});
}

// Both still imports run through regops_import_dcf and pass range errors on unchanged; this one
// gives mode 1 and the in-folder form 0.
uint32_t avi_edit_RegisterImportDCFContent(avi_AVIndexEditor* editor, const char* fileName, uint64_t dataSize,
                                           const avi_ContentDateTimes* dateTimes, const avi_Profile* profile,
                                           qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                           uint8_t* newDateFolder) {
    return regops_import_dcf(editor, kRegOpsImportDcf, 1, fileName, dataSize, dateTimes, profile,
                             RegOpsOut{contentEntry, entryId, newDateFolder});
}

uint32_t avi_edit_RegisterImportDCFContentInFolder(avi_AVIndexEditor* editor, const char* fileName, uint64_t dataSize,
                                                   const avi_ContentDateTimes* dateTimes, const avi_Profile* profile,
                                                   qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                                   uint8_t* newDateFolder) {
    return regops_import_dcf(editor, kRegOpsImportDcfInFolder, 0, fileName, dataSize, dateTimes, profile,
                             RegOpsOut{contentEntry, entryId, newDateFolder});
}

// Registers a file of kind 3. It has neither profile nor duration: both stay 0 in the zeroed
// record, and no lookup is made, so the index is not written before regops_register.
uint32_t avi_edit_RegisterPlainContent(avi_AVIndexEditor* editor, uint64_t dataSize, const char* fileName,
                                       const avi_ContentDateTimes* dateTimes, qmf_AviEntryId* contentEntry,
                                       avi_ContentPosition* entryId, uint8_t* newDateFolder) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRegOpsPlainContent, AVI_ERR_NULL_HANDLE, __LINE__);
    const RegOpsOut out{contentEntry, entryId, newDateFolder};
    avi_ContentTimes times{};
    bool broken = false;
    uint32_t r = regops_begin(editor, kRegOpsPlainContent, dateTimes, out, &times, &broken);
    if (r == 0 && fileName == nullptr) r = AVI_ERR_INTERNAL;
    if (r != 0) return broken ? regops_fail(editor, kRegOpsPlainContent, r, __LINE__, true) : r;
    avi_edit_Trace(editor, kRegOpsPlain);
    avi_ContentRegInfo record{};
    record.kind = 3;
    regops_name(fileName, &record);
    record.dataSize = dataSize;
    return regops_register(editor, kRegOpsPlainContent, record, dateTimes, times, 1, out, true);
}

// The helpers above for the editor's other registrations (the movies of one or more files
// and the AVCHD clips).
uint32_t avi_edit_RegisterFail(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    // With false, AVI_ERR_RANGE reaches the callers of the movie registrations unchanged, for
    // example when an MPLS number is out of order.
    return regops_fail(editor, function, error, line, false);
}
uint32_t avi_edit_ScaleDuration(avi_AVIndexEditor* editor, uint32_t function, uint32_t milliseconds,
                                uint32_t* duration) {
    // The result is already capped at 32 bits. A caller that adds such values up, as the append of
    // an M2PS part does, has to cap its sum again.
    return regops_duration(editor, function, milliseconds, duration);
}
// A kind outside the table gets the limit 0, so a check that refuses a count at or above the limit
// turns it away even when it has no contents.
uint32_t avi_edit_GetKindLimit(uint32_t kind) { return kind < kRegOpsKinds ? regops_limit(kind) : 0; }
// The name must not be null, since its first byte is read at once; an empty one gives a root code
// of 0.
void avi_edit_SetRegFileName(const char* fileName, avi_ContentRegInfo* record) { regops_name(fileName, record); }
