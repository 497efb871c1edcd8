// The editor's profiles: the ids of the set definition's rows registered in the index, the
// searches that pick a row for a movie or a still, the registration records and times of a
// new content, and a registered profile read back.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// These codes tell the trace and the error log which operation is reporting. The still search has
// a code of its own although it runs inside the making of the still record, so its failure is
// logged as a separate step, as the movie search's is.
enum : uint32_t {
    kProfAddProfileData = 29,
    kProfFindMovieProfile = 31,
    kProfFindStillProfile = 32,
    kProfMakeMovieRegInfo = 37,
    kProfMakeStillRegInfo = 38,
    kProfMakeContentTimes = 40,
    kProfGetProfileData = 190,
};
// Parameter items of the log's records.
constexpr uint32_t kProfItemTableFull = 5;
constexpr uint32_t kProfItemProfileInfo = 13;
constexpr uint32_t kProfItemTimeBase = 46;
// An id is the profile count before the addition plus one, held in 16 bits. With 0xFFFF profiles
// the next id would wrap to 0, which stands for no profile here, so the addition is refused at
// that count.
constexpr uint16_t kProfTableFull = 0xFFFF;
// A row: eleven head words, then the 96-byte block.
constexpr uint32_t kProfHeadWords = 11;
// Word indexes written as byte offset over 4, counted from the start of the 96-byte block. In a
// row the block follows the head words, so block word 11 is row word 22.
constexpr uint32_t kProfFlagWord = 24 / 4;  // of the block
constexpr uint32_t kProfFlagBit = 0x10;
constexpr uint32_t kProfSizeWord = 44 / 4;
constexpr uint32_t kProfMovieFormat = 3;

// The number of rows that may be used. Without a set definition it is 0, so callers that check a
// row against it do not go on to read the missing definition. The cap keeps row numbers inside the
// editor's per-row table of default ids.
uint32_t prof_row_count(avi_AVIndexEditor* editor) {
    uint32_t count = editor->head.setDef != nullptr ? editor->head.setDef->GetProfDefCount() : 0;
    return count < AVI_EDIT_PROFILE_DEFS ? count : AVI_EDIT_PROFILE_DEFS;
}

// The low byte of the first head word tells the two sorts of row apart: nonzero for a movie, zero
// for a row the still search may take.
bool prof_is_movie(const CS_AviProfDef* row) { return (row->words[0] & 0xFF) != 0; }

// The row's id, the row registered as its default when it has none yet.
uint32_t prof_row_id(avi_AVIndexEditor* editor, uint32_t row, uint16_t* id) {
    *id = editor->defaultProfileIndex[row];
    // The flag 1 makes the addition store the new id in the default table, so the next search that
    // lands on this row reuses it instead of adding a second profile to the index.
    return *id != 0 ? 0 : avi_edit_AddProfileData(editor, row, id, 1);
}

// The file name's root code and up to 22 bytes of its relative name, the rest zero.
void prof_copy_name(const char* fileName, avi_ContentRegInfo* record) {
    record->rootCode = static_cast<uint8_t>(fileName[0]);
    std::memset(record->relName, 0, sizeof record->relName);
    // An empty name ends at its first byte, so reading on from the second would pass its
    // terminator. The record then keeps root code 0 and a zeroed name.
    if (record->rootCode == 0) return;
    for (uint32_t i = 0; i < AVI_REL_NAME_SIZE && fileName[1 + i] != '\0'; ++i) record->relName[i] = fileName[1 + i];
}

}  // namespace

// Registers one row's block as a new profile in the index and hands back its id. The count must be
// read before the addition, because the id is derived from it: with 4 profiles present the new one
// gets id 5. Past the argument check the id is zeroed first, so a later failure leaves 0. The flag
// decides where the editor remembers the result: in the row's default slot, or in the list of
// extra profiles together with a copy of the block.
uint32_t avi_edit_AddProfileData(avi_AVIndexEditor* editor, uint32_t definitionNumber, uint16_t* id,
                                 uint8_t defaultFlag) {
    if (editor == nullptr || id == nullptr) return avi_edit_Fail(editor, kProfAddProfileData, AVI_ERR_INTERNAL, __LINE__);
    avi_edit_Trace(editor, kProfAddProfileData);
    *id = 0;
    if (definitionNumber >= prof_row_count(editor))
        return avi_edit_Fail(editor, kProfAddProfileData, AVI_ERR_INTERNAL, __LINE__);
    const qmf_AviEntryId info = avi_cache_GetProfileInfo(editor->values.pEntryCache);
    if (info == 0) {
        avi_edit_Param(editor, kProfItemProfileInfo, info);
        return avi_edit_Fail(editor, kProfAddProfileData, AVI_ERR_UNEXPECTED, __LINE__);
    }
    uint16_t count = 0;
    uint32_t r = avi_sdk_GetProfileDataCount(editor->head.owner, info, &count);
    if (r != 0) return avi_edit_Fail(editor, kProfAddProfileData, r, __LINE__);
    if (count == kProfTableFull) {
        avi_edit_Param(editor, kProfItemTableFull, kProfTableFull);
        return avi_edit_Fail(editor, kProfAddProfileData, AVI_ERR_INTERNAL, __LINE__);
    }
    uint32_t block[AVI_PROFILE_DATA_SIZE / 4];
    // The block is copied out because the flag word may be changed below; the set definition's own
    // row must stay as it is for later searches.
    std::memcpy(block, &editor->head.setDef->GetProfDef(definitionNumber)->words[kProfHeadWords], sizeof block);
    // An extra profile is stored with this bit inverted against the row, so its block differs from
    // the one a default registration of the same row writes. A word of 0x30 becomes 0x20, and 0x20
    // becomes 0x30.
    if (defaultFlag == 0) block[kProfFlagWord] ^= kProfFlagBit;
    if ((r = avi_sdk_AddProfileData(editor->head.owner, info, block)) != 0)
        return avi_edit_Fail(editor, kProfAddProfileData, r, __LINE__);
    *id = static_cast<uint16_t>(count + 1);
    // The editor's tables change after the index has accepted the profile, so a failed addition
    // leaves no id behind in them. When the list of extra profiles is full, the id is still
    // returned and the call succeeds, but no copy is kept.
    if (defaultFlag != 0) {
        editor->defaultProfileIndex[definitionNumber] = *id;
    } else if (editor->extProfileCount < AVI_EDIT_EXT_PROFILES) {
        avi_ExtProfile& ext = editor->extProfileData[editor->extProfileCount++];
        ext.id = *id;
        std::memcpy(ext.data, block, sizeof ext.data);
    }
    return 0;
}

// Takes the first movie row whose format word, attribute byte and eight attribute words equal the
// description's. A match may write to the index, since a row without an id is registered on the
// spot. Without a match the id stays 0 and the answer is a range error.
uint32_t avi_edit_FindMovieProfile(avi_AVIndexEditor* editor, const avi_MovieDescription* description,
                                   uint32_t formatValue, uint16_t* id) {
    if (editor == nullptr || description == nullptr || id == nullptr)
        return avi_edit_Fail(editor, kProfFindMovieProfile, AVI_ERR_INTERNAL, __LINE__);
    *id = 0;
    // description words 0-7 against the row's words 1 and 3 to 9
    static constexpr uint32_t kRowWord[8] = {1, 3, 4, 5, 6, 7, 8, 9};
    const uint32_t rows = prof_row_count(editor);
    for (uint32_t n = 0; n < rows; ++n) {
        const CS_AviProfDef* row = editor->head.setDef->GetProfDef(n);
        if (!prof_is_movie(row)) continue;
        bool same = row->words[2] == formatValue && (row->words[10] & 0xFF) == description->attributeByte;
        for (uint32_t i = 0; same && i < 8; ++i) same = description->attributes[i] == row->words[kRowWord[i]];
        if (!same) continue;
        uint32_t r = prof_row_id(editor, n, id);
        return r != 0 ? avi_edit_Fail(editor, kProfFindMovieProfile, r, __LINE__) : 0;
    }
    return avi_edit_Fail(editor, kProfFindMovieProfile, AVI_ERR_RANGE, __LINE__);
}

uint32_t avi_edit_MakeMovieRegInfo(avi_AVIndexEditor* editor, const avi_MovieDescription* description,
                                   const char* fileName, uint32_t registerType, avi_ContentRegInfo* record) {
    // Register type 2 is the one case that may come without a file name; the name and the seamless
    // mark then keep their initial values.
    if (editor == nullptr || description == nullptr || record == nullptr || (fileName == nullptr && registerType != 2))
        return avi_edit_Fail(editor, kProfMakeMovieRegInfo, AVI_ERR_INTERNAL, __LINE__);
    *record = avi_ContentRegInfo{};
    record->kind = 1;
    record->regType = registerType;
    if (registerType != 2) {
        prof_copy_name(fileName, record);
        record->seamless = description->seamless;
    }
    record->dataSize = description->dataSize;
    const uint32_t timeBase = CS_AviSetDef::GetSetSpec()->durationTimeScale;
    if (timeBase == 0) {
        avi_edit_Param(editor, kProfItemTimeBase, timeBase);
        return avi_edit_Fail(editor, kProfMakeMovieRegInfo, AVI_ERR_INTERNAL, __LINE__);
    }
    // The duration is rescaled from the set's time base to the editor's default value per second,
    // rounded down. The product is formed in 64 bits: 5,000,000 times 1,000 is 5,000,000,000, too
    // large for 32 bits, yet over a base of 90,000 it gives 55,555. A result that still exceeds 32
    // bits is held at the maximum rather than wrapped.
    const uint64_t scaled = uint64_t(description->duration) * editor->values.defaultValue / timeBase;
    record->duration = scaled > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
    uint32_t r = avi_edit_FindMovieProfile(editor, description, kProfMovieFormat, &record->profileId);
    return r != 0 ? avi_edit_Fail(editor, kProfMakeMovieRegInfo, r, __LINE__) : 0;
}

uint32_t avi_edit_MakeStillRegInfo(avi_AVIndexEditor* editor, const avi_StillDescription* description,
                                   const char* fileName, avi_ContentRegInfo* record) {
    if (editor == nullptr || description == nullptr || fileName == nullptr || record == nullptr)
        return avi_edit_Fail(editor, kProfMakeStillRegInfo, AVI_ERR_INTERNAL, __LINE__);
    *record = avi_ContentRegInfo{};
    prof_copy_name(fileName, record);
    record->dataSize = description->dataSize;
    // Width goes in the upper half and height in the lower, the layout of the row's size word: 640
    // by 480 becomes 0x028001E0. Size is the sole criterion among the still rows, and the first
    // that matches wins.
    const uint32_t size = (description->width & 0xFFFF) << 16 | (description->height & 0xFFFF);
    const uint32_t rows = prof_row_count(editor);
    for (uint32_t n = 0; n < rows; ++n) {
        const CS_AviProfDef* row = editor->head.setDef->GetProfDef(n);
        if (prof_is_movie(row) || row->words[kProfHeadWords + kProfSizeWord] != size) continue;
        uint32_t r = prof_row_id(editor, n, &record->profileId);
        if (r != 0) r = avi_edit_Fail(editor, kProfFindStillProfile, r, __LINE__);
        return r != 0 ? avi_edit_Fail(editor, kProfMakeStillRegInfo, r, __LINE__) : 0;
    }
    uint32_t r = avi_edit_Fail(editor, kProfFindStillProfile, AVI_ERR_RANGE, __LINE__);
    return avi_edit_Fail(editor, kProfMakeStillRegInfo, r, __LINE__);
}

// The editor serves here for its log alone and may be null. The conversions run in order and stop
// at the first failure, so on an error the times converted before it remain in the output.
uint32_t avi_edit_MakeTimes(avi_AVIndexEditor* editor, const avi_DateTime* registration,
                            const avi_DateTime contentCreationAndModification[2], const avi_DateTime* fileCreation,
                            const avi_DateTime* fileModification, avi_ContentTimes* times) {
    CS_AviLog* log = editor != nullptr ? editor->log : nullptr;
    if (registration == nullptr || contentCreationAndModification == nullptr || fileCreation == nullptr ||
        fileModification == nullptr || times == nullptr)
        return avi_lib_LogError(log, kAviEditModule, AVI_ERR_INTERNAL, kProfMakeContentTimes, __LINE__);
    *times = avi_ContentTimes{};
    uint32_t range = 0;
    uint32_t r = avi_lib_LocalDateTimeToSec(registration, &times->registerTime);
    if (r == 0) r = avi_lib_LocalDateTimeToSec(&contentCreationAndModification[0], &times->contentCreationTime);
    if (r == 0) r = avi_lib_LocalDateTimeToSec(&contentCreationAndModification[1], &times->contentModificationTime);
    if (r == 0) r = avi_lib_DateTimeToSec(fileCreation, &times->fileCreationTime, &range);
    if (r == 0) r = avi_lib_DateTimeToSec(fileModification, &times->fileModificationTime, &range);
    if (r != 0) return avi_lib_LogError(log, kAviEditModule, r, kProfMakeContentTimes, __LINE__);
    // The record holds a single zone, and it is that of the content's creation, not of the
    // registration or the file dates.
    times->timeZone = contentCreationAndModification[0].td;
    return 0;
}

uint32_t avi_edit_MakeContentTimes(avi_AVIndexEditor* editor, const avi_ContentDateTimes* dateTimes,
                                   avi_ContentTimes* times) {
    if (dateTimes == nullptr)
        return avi_lib_LogError(editor != nullptr ? editor->log : nullptr, kAviEditModule, AVI_ERR_INTERNAL,
                                kProfMakeContentTimes, __LINE__);
    // Creation must come first: the callee reads the pair by position and also takes the zone from
    // the first element.
    const avi_DateTime content[2] = {dateTimes->contentCreation, dateTimes->contentModification};
    return avi_edit_MakeTimes(editor, &dateTimes->registration, content, &dateTimes->fileCreation,
                              &dateTimes->fileModification, times);
}

// An id of 0 is a valid answer and means that the row has no default profile yet; unlike the
// searches, this does not register one.
uint32_t avi_edit_GetDefaultProfileIndex(avi_AVIndexEditor* editor, uint32_t definitionNumber, uint16_t* id) {
    if (editor == nullptr || id == nullptr || definitionNumber >= prof_row_count(editor)) return AVI_ERR_INTERNAL;
    *id = editor->defaultProfileIndex[definitionNumber];
    return 0;
}

// Storing 0 makes the next search that picks this row register it again.
uint32_t avi_edit_SetDefaultProfileIndex(avi_AVIndexEditor* editor, uint32_t definitionNumber, uint16_t id) {
    if (editor == nullptr || definitionNumber >= prof_row_count(editor)) return AVI_ERR_INTERNAL;
    editor->defaultProfileIndex[definitionNumber] = id;
    return 0;
}

// Forgets the ids and block copies held by the editor without touching the profiles in the index.
// Afterwards a search registers its row anew.
uint32_t avi_edit_ClearProfileIndex(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return AVI_ERR_INTERNAL;
    std::memset(editor->defaultProfileIndex, 0, sizeof editor->defaultProfileIndex);
    editor->extProfileCount = 0;
    std::memset(editor->extProfileData, 0, sizeof editor->extProfileData);
    return 0;
}

uint32_t avi_edit_GetProfileData(avi_AVIndexEditor* editor, uint16_t profileId, uint8_t* validFlag,
                                 uint32_t* firstDimension, uint32_t* secondDimension, uint32_t* aspect) {
    if (editor == nullptr || validFlag == nullptr || firstDimension == nullptr || secondDimension == nullptr ||
        aspect == nullptr)
        return avi_edit_Fail(editor, kProfGetProfileData, AVI_ERR_INTERNAL, __LINE__);
    avi_edit_Trace(editor, kProfGetProfileData);
    *validFlag = 0;
    *firstDimension = 0;
    *secondDimension = 0;
    *aspect = 0;
    // Id 0 means the content has no profile. That is a success with the valid flag and the other
    // outputs at 0, so callers must look at the flag as well as the return value.
    if (profileId == 0) return 0;
    avi_ProfileRecord record{};
    // The lookup is given the default ids, the set definition and the extra copies along with the
    // index, so what the registration remembered is at its disposal.
    uint32_t r = avi_common_GetProfileRecord(editor->head.owner, editor->values.pEntryCache, editor->head.setDef,
                                             editor->defaultProfileIndex, editor->extProfileData,
                                             editor->extProfileCount, editor->log, profileId, &record);
    if (r != 0) return avi_edit_Fail(editor, kProfGetProfileData, r, __LINE__);
    const uint32_t codecType = record.words[16 / 4], averageFrameRate = record.words[36 / 4],
                   maxFrameRate = record.words[40 / 4], visualSize = record.words[kProfSizeWord],
                   pixelAspectRatio = record.words[48 / 4];
    *firstDimension = visualSize >> 16;
    *secondDimension = visualSize & 0xFFFF;
    // The valid flag rests on the aspect ratio alone. With an unknown ratio the call still
    // succeeds and the two dimensions stay filled in, split from the size word: 0x028001E0 gives
    // 640 and 480.
    avi_edit_JudgeAspectRatio(codecType, visualSize, pixelAspectRatio, aspect);
    *validFlag = *aspect != AVI_ASPECT_UNKNOWN ? 1 : 0;
    if (*validFlag == 0) CS_AviMon::PrintMsg("Unknown Profile Data", 0, 0);
    // Despite the call's name these lines print values on the successful path and do not affect
    // the result.
    CS_AviMon::PrintError("codecType", codecType);
    CS_AviMon::PrintError("averageFrameRate", averageFrameRate);
    CS_AviMon::PrintError("maxFrameRate", maxFrameRate);
    CS_AviMon::PrintError("maxFrameRate", maxFrameRate);
    CS_AviMon::PrintError("visualSize", visualSize);
    CS_AviMon::PrintError("pixelAspectRatio", pixelAspectRatio);
    CS_AviMon::PrintError("validFlag", *validFlag);
    CS_AviMon::PrintMsg(*aspect == AVI_ASPECT_4_3    ? "pixelAspectRatio = [4:3]"
                        : *aspect == AVI_ASPECT_16_9 ? "pixelAspectRatio = [16:9]"
                                                     : "pixelAspectRatio = [Unknown]",
                        0, 0);
    return 0;
}
