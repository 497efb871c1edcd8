// The editor's answers about one registered content: its zone, dates and registration time
// as local date-times, its duration in milliseconds, its size, scenes and profile (picture
// size, aspect, frame duration), its file name, the file's full path on the medium and what
// the file system says of the file.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

// Some methods report under another's number: avi_edit_GetEntryTimeZone under the dates, the
// duration and file name under the content information, and avi_edit_GetContentFileInfo under the
// path.
enum : uint32_t {
    kInfoGetContentDates = 188,
    kInfoGetContentSummary = 191,
    kInfoGetContentInfo = 192,
    kInfoMakeContentPath = 297,
    kInfoGetLocalRegisterTime = 309,
    kInfoGetFrameDuration = 324,
};
constexpr uint32_t kInfoItemTimeBase = 46;  // the parameter record of a zero divisor
// A root code of 255 says that the content has no file, whatever its relative name holds.
constexpr uint8_t kInfoNoFileCode = 255;
// The path buffer of avi_edit_GetContentFileInfo, terminator included. A longer path fails there
// with AVI_ERR_BUFFER_SMALL and is not cut.
constexpr uint32_t kInfoPathSize = 100;
// Byte offset 36 expressed as an index into the profile record's 32-bit words, which gives word 9.
constexpr uint32_t kInfoAverageFrameRateWord = 36 / 4;

// The stored offset as the index reads it: 0x8000 none (0), 0x7FFF the index's default.
int16_t info_zone(const avi_AVIndexEditor* editor, int16_t stored) {
    if (stored == kQmfAviZoneNone) return 0;
    return stored == kQmfAviZoneDefault ? editor->values.defaultTzOffset : stored;
}

// The relative name with its terminator, however the caller's field ends.
void info_rel_name(const avi_ContentFileName* name, char out[AVI_FILE_NAME_SIZE + 1]) {
    // The whole field is copied and the terminator put behind it, so a name that fills the field
    // to its last byte can still be handed to string functions.
    std::memcpy(out, name->relName, AVI_FILE_NAME_SIZE);
    out[AVI_FILE_NAME_SIZE] = '\0';
}

// Whether a relative name read from the index names a file below its root folder: no
// component of it, between "/" or the medium's separator, is "..".
bool info_stays_below_root(const char* relName, char separator) {
    const char* component = relName;
    // The loop has no end condition because the terminator also closes a component and must be
    // tested like one; otherwise a name ending in ".." would pass.
    for (const char* p = relName;; ++p) {
        if (*p != '\0' && *p != '/' && *p != separator) continue;
        // The length must be exactly 2, so "A/../B" is refused while "..." and "A..B" are
        // accepted.
        if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
        if (*p == '\0') return true;
        component = p + 1;
    }
}

// Code 0 counts as no file only together with an empty name. Code 0 with a name goes on to the
// root folder lookup.
bool info_is_no_file(const avi_ContentFileName* name) {
    return name->rootCode == kInfoNoFileCode || (name->rootCode == 0 && name->relName[0] == '\0');
}

// The root folder's name of a code in the set definition, or none.
const char* info_root_folder(uint8_t code) {
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    // At most the first two rows of the set definition are searched, even if it counts more.
    const uint32_t rows = spec->rootFolderCount < 2 ? spec->rootFolderCount : 2;
    for (uint32_t i = 0; i < rows; ++i)
        if (spec->rootFolders[i].kind == code) return spec->rootFolders[i].name;
    // avi_edit_MakeContentPath turns this null into AVI_ERR_RANGE.
    return nullptr;
}

// The profile's fields of the content information and of the summary.
uint32_t info_profile(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* profileValid, uint16_t* width,
                      uint16_t* height, uint32_t* aspect, uint32_t* frameDurationValid, uint32_t* frameDuration) {
    uint16_t id = 0;
    uint32_t r = avi_sdk_GetContentProfileIndex(editor->head.owner, entry, &id);
    if (r != 0) return r;
    // A content without a profile is a normal case: both valid fields become 0 and the result is
    // success.
    if (id == 0) {
        *profileValid = 0;
        *width = 0;
        *height = 0;
        *frameDurationValid = 0;
        *frameDuration = 0;
        return 0;
    }
    uint8_t valid = 0;
    uint32_t first = 0, second = 0;
    // The profile data delivers its flag as a byte and the two sizes as 32-bit values, so they
    // pass through locals before they go into the caller's wider flag and 16-bit sizes.
    if ((r = avi_edit_GetProfileData(editor, id, &valid, &first, &second, aspect)) != 0) return r;
    *profileValid = valid;
    *width = static_cast<uint16_t>(first);
    *height = static_cast<uint16_t>(second);
    uint8_t durationValid = 0;
    if ((r = avi_edit_GetFrameDuration(editor, id, &durationValid, frameDuration)) != 0) return r;
    *frameDurationValid = durationValid;
    return 0;
}

}  // namespace

// The answer is preset to the index's default offset, which stands if the entry has no zone of its
// own or if a read fails. A zone that is stored goes through info_zone first.
uint32_t avi_edit_GetEntryTimeZone(avi_AVIndexEditor* editor, qmf_AviEntryId entry, int16_t* offset) {
    if (editor == nullptr || offset == nullptr)
        return avi_edit_Fail(editor, kInfoGetContentDates, AVI_ERR_INTERNAL, __LINE__);
    *offset = editor->values.defaultTzOffset;
    uint32_t has = 0;
    uint32_t r = avi_sdk_HasEntryTimeZone(editor->head.owner, entry, &has);
    if (r != 0 || has == 0) return r;
    int16_t stored = 0;
    if ((r = avi_sdk_GetEntryTimeZone(editor->head.owner, entry, &stored)) != 0) return r;
    *offset = info_zone(editor, stored);
    return 0;
}

// Reads the entry's zone and its registration time in UTC seconds and lets avi_lib_AddZoneOffset
// combine them. An entry without a zone counts as offset 0 here, whereas avi_edit_GetEntryTimeZone
// answers with the index's default.
uint32_t avi_edit_GetLocalRegisterTime(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* seconds) {
    avi_edit_Trace(editor, kInfoGetLocalRegisterTime);
    if (editor == nullptr || seconds == nullptr)
        return avi_edit_Fail(editor, kInfoGetLocalRegisterTime, AVI_ERR_INTERNAL, __LINE__);
    *seconds = 0;
    uint32_t has = 0, time = 0;
    int16_t zone = 0;
    uint32_t r = avi_sdk_HasEntryTimeZone(editor->head.owner, entry, &has);
    // The assignment inside the condition keeps info_zone from working on a zone whose read
    // failed.
    if (r == 0 && has != 0 && (r = avi_sdk_GetEntryTimeZone(editor->head.owner, entry, &zone)) == 0)
        zone = info_zone(editor, zone);
    if (r == 0) r = avi_sdk_GetFolderCreationTime(editor->head.owner, entry, &time);
    if (r != 0) return r;
    return avi_lib_AddZoneOffset(time, zone, seconds);
}

uint32_t avi_edit_GetContentDates(avi_AVIndexEditor* editor, qmf_AviEntryId entry, avi_DateTime twoDateTimes[2]) {
    avi_edit_Trace(editor, kInfoGetContentDates);
    if (editor == nullptr || twoDateTimes == nullptr)
        return avi_edit_Fail(editor, kInfoGetContentDates, AVI_ERR_INTERNAL, __LINE__);
    // The first date-time is the creation and the second the modification, which is the order
    // avi_edit_GetContentInfo and avi_edit_GetEntrySummary copy them in.
    return avi_common_GetEntryDates(editor->head.owner, editor->log, editor->values.defaultTzOffset, entry, twoDateTimes);
}

// Scales the stored duration by the set's time scale and divides by the editor's default value.
// With a scale of 1000 and a divisor of 90000, a stored 900000 gives 10000 ms. The fraction is
// dropped.
uint32_t avi_edit_GetContentDuration(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* milliseconds,
                                     uint8_t* overflowFlag) {
    if (editor == nullptr || milliseconds == nullptr || overflowFlag == nullptr)
        return avi_edit_Fail(editor, kInfoGetContentInfo, AVI_ERR_INTERNAL, __LINE__);
    *milliseconds = 0;
    *overflowFlag = 0;
    uint32_t stored = 0;
    uint32_t r = avi_sdk_GetContentDuration(editor->head.owner, entry, &stored);
    if (r != 0) return r;
    // A zero divisor would stop the division below. It is noted as a parameter record and the
    // duration is answered as 0 with success.
    if (editor->values.defaultValue == 0) {
        avi_edit_Param(editor, kInfoItemTimeBase, 0);
        return 0;
    }
    // The stored value is widened before the multiplication: 5000000 times 1000 already exceeds 32
    // bits.
    const uint64_t scaled =
        uint64_t{stored} * CS_AviSetDef::GetSetSpec()->durationTimeScale / editor->values.defaultValue;
    // A result too large for 32 bits is held at 0xFFFFFFFF with the flag set, so that it does not
    // wrap to a small duration.
    if (scaled > 0xFFFFFFFFull) {
        *milliseconds = 0xFFFFFFFFu;
        *overflowFlag = 1;
    } else {
        *milliseconds = static_cast<uint32_t>(scaled);
    }
    return 0;
}

// Fetches the profile's record and converts its average frame rate word. Profile 0 and a rate of 0
// both return success with the flag at 0, so callers must test the flag before they use the value.
uint32_t avi_edit_GetFrameDuration(avi_AVIndexEditor* editor, uint16_t profileId, uint8_t* validFlag,
                                   uint32_t* value) {
    avi_edit_Trace(editor, kInfoGetFrameDuration);
    if (editor == nullptr || validFlag == nullptr || value == nullptr)
        return avi_edit_Fail(editor, kInfoGetFrameDuration, AVI_ERR_INTERNAL, __LINE__);
    *validFlag = 0;
    *value = 0;
    if (profileId == 0) return 0;
    avi_ProfileRecord record{};
    uint32_t r = avi_common_GetProfileRecord(editor->head.owner, editor->values.pEntryCache, editor->head.setDef,
                                             editor->defaultProfileIndex, editor->extProfileData,
                                             editor->extProfileCount, editor->log, profileId, &record);
    if (r != 0) return avi_edit_Fail(editor, kInfoGetFrameDuration, r, __LINE__);
    const uint32_t rate = record.words[kInfoAverageFrameRateWord];
    if (rate == 0) return 0;
    // The flag is raised after this conversion, so a failure here leaves it at 0.
    if ((r = avi_sdk_CalcRateValue(editor->head.owner, rate, value)) != 0) return r;
    *validFlag = 1;
    return 0;
}

uint32_t avi_edit_GetContentFileName(avi_AVIndexEditor* editor, qmf_AviEntryId entry, avi_ContentFileName* fileName) {
    if (editor == nullptr || fileName == nullptr)
        return avi_edit_Fail(editor, kInfoGetContentInfo, AVI_ERR_INTERNAL, __LINE__);
    // Clears the whole structure first, so a failed read leaves code 0 with an empty name unless
    // the read itself wrote something, and info_is_no_file takes that pair as no file.
    std::memset(fileName, 0, sizeof *fileName);
    return avi_sdk_GetContentNamedValueKeys(editor->head.owner, entry, &fileName->rootCode, fileName->relName);
}

// Gathers the fields from several reads and returns at the first failure. Fields set before that
// point stay written, so the outputs are to be used only when the result is 0.
uint32_t avi_edit_GetContentInfo(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint8_t* hasChildrenFlag,
                                 uint32_t* childCount, avi_ContentFileName* fileName, avi_ContentInfo* info) {
    avi_edit_Trace(editor, kInfoGetContentInfo);
    if (editor == nullptr || hasChildrenFlag == nullptr || childCount == nullptr || fileName == nullptr ||
        info == nullptr)
        return avi_edit_Fail(editor, kInfoGetContentInfo, AVI_ERR_INTERNAL, __LINE__);
    // A play-list entry (an AVCHD content) has no scenes of its own: its child count is 0.
    *childCount = 0;
    uint8_t playList = 0;
    uint32_t r = avi_edit_IsPlayListEntry(editor, entry, &playList);
    if (r == 0 && playList == 0) r = avi_sdk_GetChildEntryCount(editor->head.owner, entry, childCount);
    if (r != 0) return r;
    *hasChildrenFlag = *childCount != 0 ? 1 : 0;
    if ((r = avi_edit_GetContentFileName(editor, entry, fileName)) != 0) return r;
    uint32_t high = 0, low = 0;
    if ((r = avi_sdk_GetContentValuePair24(editor->head.owner, entry, &high, &low)) != 0) return r;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // A high half of 1 and a low half of 0 make 4294967296 bytes.
    info->dataSize = uint64_t{high} << 32 | low;
    avi_DateTime dates[2] = {};
    if ((r = avi_edit_GetContentDates(editor, entry, dates)) != 0) return r;
    info->creationDate = dates[0];
    info->modificationDate = dates[1];
    // The file's two times as registration keeps them: its creation at word 46, its
    // modification at word 50.
    uint32_t created = 0, modified = 0;
    if ((r = avi_sdk_GetContentTime46(editor->head.owner, entry, &created)) != 0) return r;
    avi_lib_SecToDateTime(created, 0, &info->fileDate1);
    if ((r = avi_sdk_GetContentTime50(editor->head.owner, entry, &modified)) != 0) return r;
    avi_lib_SecToDateTime(modified, 0, &info->fileDate2);
    if ((r = info_profile(editor, entry, &info->profileValid, &info->width, &info->height, &info->aspect,
                          &info->frameDurationValid, &info->frameDuration)) != 0)
        return r;
    // The overflow flag ends here. In the information structure a too long duration shows just as
    // 0xFFFFFFFF.
    uint8_t overflow = 0;
    return avi_edit_GetContentDuration(editor, entry, &info->durationMs, &overflow);
}

// A shorter form of avi_edit_GetContentInfo built on the same helpers, so dates, profile and
// duration of one content come out alike in both.
uint32_t avi_edit_GetEntrySummary(avi_AVIndexEditor* editor, qmf_AviEntryId entry, avi_ContentSummary* summary) {
    avi_edit_Trace(editor, kInfoGetContentSummary);
    if (editor == nullptr || summary == nullptr)
        return avi_edit_Fail(editor, kInfoGetContentSummary, AVI_ERR_INTERNAL, __LINE__);
    avi_DateTime dates[2] = {};
    uint32_t r = avi_edit_GetContentDates(editor, entry, dates);
    if (r != 0) return r;
    summary->creationDate = dates[0];
    summary->modificationDate = dates[1];
    if ((r = info_profile(editor, entry, &summary->profileValid, &summary->width, &summary->height, &summary->aspect,
                          &summary->frameDurationValid, &summary->frameDuration)) != 0)
        return r;
    uint8_t overflow = 0;
    return avi_edit_GetContentDuration(editor, entry, &summary->durationMs, &overflow);
}

// Joins prefix, root folder and relative name with the medium's separator. With prefix "A:", root
// "ROOT", name "X/Y.MP4" and a backslash as separator the path is A:\ROOT\X\Y.MP4, for which
// needed is 2 + 4 + 7 + 3 = 16.
uint32_t avi_edit_MakeContentPath(avi_AVIndexEditor* editor, const avi_ContentFileName* fileName,
                                  uint32_t bufferLength, char* path) {
    avi_edit_Trace(editor, kInfoMakeContentPath);
    if (editor == nullptr || fileName == nullptr || path == nullptr || bufferLength == 0)
        return avi_edit_Fail(editor, kInfoMakeContentPath, AVI_ERR_INTERNAL, __LINE__);
    // Emptied first, so a content without a file yields an empty path with success. Callers tell
    // that case by the first character.
    path[0] = '\0';
    if (info_is_no_file(fileName)) return 0;
    const char* root = info_root_folder(fileName->rootCode);
    if (root == nullptr) return avi_edit_Fail(editor, kInfoMakeContentPath, AVI_ERR_RANGE, __LINE__);
    char relName[AVI_FILE_NAME_SIZE + 1];
    info_rel_name(fileName, relName);
    // Tested before anything is joined. Both "/" and the medium's separator divide components,
    // because the last loop below turns the one into the other.
    if (!info_stays_below_root(relName, editor->head.separator))
        return avi_edit_Fail(editor, kInfoMakeContentPath, AVI_ERR_UNEXPECTED, __LINE__);
    // One byte longer than the prefix field, which makes room for a terminator when the prefix
    // fills the field.
    char prefix[sizeof editor->head.prefix + 1];
    std::memcpy(prefix, editor->head.prefix, sizeof editor->head.prefix);
    prefix[sizeof editor->head.prefix] = '\0';
    // The 3 stands for two separators and the terminator. The unbounded copies below rely on this
    // check.
    const uint64_t needed = uint64_t{std::strlen(prefix)} + std::strlen(root) + std::strlen(relName) + 3;
    if (bufferLength < needed) return avi_edit_Fail(editor, kInfoMakeContentPath, AVI_ERR_BUFFER_SMALL, __LINE__);
    const char separator[2] = {editor->head.separator, '\0'};
    qmf_avi_StrCpy(path, prefix);
    qmf_avi_StrCat(path, separator);
    qmf_avi_StrCat(path, root);
    qmf_avi_StrCat(path, separator);
    qmf_avi_StrCat(path, relName);
    // Runs over the joined path, so a "/" in the prefix or the root folder's name is replaced as
    // well.
    for (char* p = path; *p != '\0'; ++p)
        if (*p == '/') *p = editor->head.separator;
    return 0;
}

// Goes from the entry to its file name, from there to the path, and asks the file system about
// that path. The name and path steps are the ones other callers use, so their errors come back
// unchanged.
uint32_t avi_edit_GetContentFileInfo(avi_AVIndexEditor* editor, qmf_AviEntryId entry, avi_ContentFileInfo* info) {
    if (editor == nullptr || info == nullptr)
        return avi_edit_Fail(editor, kInfoMakeContentPath, AVI_ERR_INTERNAL, __LINE__);
    avi_ContentFileName name{};
    uint32_t r = avi_edit_GetContentFileName(editor, entry, &name);
    char path[kInfoPathSize];
    if (r == 0) r = avi_edit_MakeContentPath(editor, &name, sizeof path, path);
    if (r != 0) return r;
    uint8_t exists = 0, readOnly = 0, system = 0, hidden = 0;
    uint32_t kind = 0, high = 0, low = 0;
    if ((r = avi_io_IsExistFile(editor->head.owner, path, &exists, &kind, &high, &low, nullptr, nullptr, &readOnly, &system,
                                &hidden)) != 0)
        return r;
    // Of the attributes the call delivers, only the read-only one is passed on.
    info->attributeFlag = readOnly;
    // The size halves count only for a file that exists. A missing file gives 0 with success, so a
    // size of 0 does not tell it from an empty file.
    info->fileSize = exists != 0 ? uint64_t{high} << 32 | low : 0;
    return 0;
}

// Compares root code and name, with upper and lower case kept apart. The length limit is needed
// because a name may fill its field without a terminator. A null on either side counts as
// different, even if both are null.
uint32_t avi_edit_IsSameFileName(const avi_ContentFileName* name, const avi_ContentFileName* name2) {
    if (name == nullptr || name2 == nullptr) return 0;
    return name->rootCode == name2->rootCode && std::strncmp(name->relName, name2->relName, AVI_FILE_NAME_SIZE) == 0
               ? 1
               : 0;
}
