// The editor as a whole: its dump on the monitor, the stamp of the modifying device's owner
// id, the probes of the gate the accessor asks before an operation, the cancel request of
// the long list operations, the way back to idle from an edit left half way, and three
// values of the whole index.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "avindex/agent/avi_editor.h"
#include "platform/bytes/byte_order.h"

namespace {

enum : uint32_t {
    kStateModifyOwnerId = 28,
    kStateDateFolderCount = 184,
    kStateReset = 242,
    kStateProbe245 = 245,
    kStateProbe249 = 249,
    kStateIndexHeaderValue = 258,
    kStateGrowthState = 259,
    kStateClearCancel = 320,
    kStateSetCancel = 321,
};
constexpr uint32_t kStateIdle = 0;
constexpr uint32_t kStateBroken = 10;

// The common frame: a null editor, the trace, the gate; each failure recorded.
uint32_t state_begin(avi_AVIndexEditor* editor, uint32_t function, uint32_t line) {
    if (editor == nullptr) return avi_edit_Fail(nullptr, function, AVI_ERR_NULL_HANDLE, line);
    avi_edit_Trace(editor, function);
    const uint32_t r = avi_edit_CheckState(editor, function);
    return r != 0 ? avi_edit_Fail(editor, function, r, line) : 0;
}

// The original property file opened for reading, as the readers of the index need it.
uint32_t state_open(avi_AVIndexEditor* editor, uint32_t function, uint32_t line) {
    const uint32_t r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    return r != 0 ? avi_edit_Fail(editor, function, r, line) : 0;
}

// One line of the dump, formatted into the monitor's line of 256 bytes.
__attribute__((format(printf, 1, 2))) void state_line(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    CS_AviMon::PrintMsg(line, 0, 1);
}


// One part of a profile-data block on one line: its size and tag, its three 8-bit values,
// its zero word and its words from the codec tag on (the part's zero byte is left out).
void state_profile_part(const uint8_t* part, uint32_t words) {
    char line[256];
    int at = std::snprintf(line, sizeof line, "           ");
    auto value = [&](uint32_t v) {
        at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), "%s%08lX",
                            at > 11 ? " " : "", static_cast<unsigned long>(v));
    };
    value(ByteOrder_ReadLE32(part + 0));
    value(ByteOrder_ReadLE32(part + 4));
    for (uint32_t i = 9; i < 12; ++i) value(part[i]);
    value(ByteOrder_ReadLE32(part + 12));
    for (uint32_t i = 0; i < words; ++i) value(ByteOrder_ReadLE32(part + 16 + 4 * i));
    std::snprintf(line + at, sizeof line - static_cast<size_t>(at), "\n");
    CS_AviMon::PrintMsg(line, 0, 1);
}

constexpr uint32_t kStateVideoPart = 0, kStateVideoWords = 9;
constexpr uint32_t kStateAudioPart = 52, kStateAudioWords = 7;

}  // namespace

uint32_t avi_edit_DumpAVIndexEditor(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return 0;
    CS_AviMon::PrintMsg("---------------------------\n", 0, 1);
    CS_AviMon::PrintMsg("AVIndex Editor\n", 0, 1);
    CS_AviMon::PrintMsg("---------------------------\n", 0, 1);
    state_line("   prefix : %s\n", editor->head.prefix);
    state_line("   separator : %c\n", editor->head.separator);
    CS_AviMon::PrintMsg(editor->head.aviHandle != nullptr ? "   qmf AVIndex Object : Exist\n"
                                                          : "   qmf AVIndex Object : Not Exist\n",
                        0, 1);
    avi_medium_PrintMediumInfo(editor->head.mediumInfo);
    avi_status_DumpAviStatus(editor->head.pAviStatus);
    avi_man_DumpAviFileManager(editor->head.pAviFileMan);
    state_line("   default time zone offset : %04lX\n",
               static_cast<unsigned long>(static_cast<uint16_t>(editor->values.defaultTzOffset)));
    CS_AviMon::PrintMsg("  default profile data index : \n", 0, 1);
    uint32_t definitions = editor->head.setDef != nullptr ? editor->head.setDef->GetProfDefCount() : 0;
    if (definitions > AVI_EDIT_PROFILE_DEFS) definitions = AVI_EDIT_PROFILE_DEFS;
    for (uint32_t i = 0; i < definitions; ++i)
        state_line("      %02d : %08lX\n", static_cast<int>(i + 1),
                   static_cast<unsigned long>(editor->defaultProfileIndex[i]));
    state_line("   ext cahce profile data count : %04lX\n", static_cast<unsigned long>(editor->extProfileCount));
    CS_AviMon::PrintMsg("  ext cahce profile data index : \n", 0, 1);
    for (uint32_t i = 0; i < AVI_EDIT_EXT_PROFILES; ++i) {  // all of them, whatever the count
        const avi_ExtProfile& entry = editor->extProfileData[i];
        state_line("      %02d : %08lX\n", static_cast<int>(i + 1), static_cast<unsigned long>(entry.id));
        CS_AviMon::PrintMsg("           -videoProfile-\n", 0, 1);
        state_profile_part(entry.data + kStateVideoPart, kStateVideoWords);
        CS_AviMon::PrintMsg("           -audioProfile-\n", 0, 1);
        state_profile_part(entry.data + kStateAudioPart, kStateAudioWords);
    }
    state_line("   avindex modification time : %s\n", avi_head_ModifyStateStr(editor->values.modifyState));
    state_line("   avindex modification time : %08lX\n", static_cast<unsigned long>(editor->values.modifyTime));
    state_line("   avindex modification time zone offset : %08ld\n", static_cast<long>(editor->values.modifyTzOffset));
    return avi_cache_DumpEntryCache(editor->values.pEntryCache);
}

uint32_t avi_edit_ModifyModOwnerID(avi_AVIndexEditor* editor, const avi_DateTime* dateTime) {
    uint32_t r = state_begin(editor, kStateModifyOwnerId, __LINE__);
    if (r != 0) return r;
    // A missing time is the caller's mistake, not the index's: the editor is kept.
    if (dateTime == nullptr) return avi_edit_Fail(editor, kStateModifyOwnerId, AVI_ERR_INTERNAL, __LINE__);
    uint32_t seconds = 0;
    r = avi_lib_LocalDateTimeToSec(dateTime, &seconds);
    if (r == 0) r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1);
    if (r == 0)
        r = avi_sdk_SetHeaderWord2(editor->head.owner, static_cast<uint16_t>(editor->head.setDef->GetOwnerId()));
    if (r != 0) {
        avi_edit_Fail(editor, kStateModifyOwnerId, r, __LINE__);
        if (editor->head.pFileState != nullptr)
            editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
        avi_edit_SetState(editor, kStateBroken);
        return r;
    }
    avi_edit_SetModifyTime(editor, seconds, dateTime->td);
    return 0;
}

uint32_t avi_edit_CheckState249(avi_AVIndexEditor* editor) { return state_begin(editor, kStateProbe249, __LINE__); }

uint32_t avi_edit_CheckState245(avi_AVIndexEditor* editor) { return state_begin(editor, kStateProbe245, __LINE__); }

uint32_t avi_edit_SetCancelRequest(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return avi_edit_Fail(nullptr, kStateSetCancel, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kStateSetCancel);
    return avi_edit_SetCancelFlag(editor);
}

uint32_t avi_edit_ClearCancelRequest(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return avi_edit_Fail(nullptr, kStateClearCancel, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kStateClearCancel);
    return avi_edit_ClearCancelFlag(editor);
}

uint32_t avi_edit_ResetState(avi_AVIndexEditor* editor) {
    uint32_t r = state_begin(editor, kStateReset, __LINE__);
    if (r == 0) r = state_open(editor, kStateReset, __LINE__);
    if (r != 0) return r;
    avi_edit_SetState(editor, kStateIdle);
    return 0;
}

uint32_t avi_edit_GetGrowthState(avi_AVIndexEditor* editor, uint32_t* state) {
    uint32_t r = state_begin(editor, kStateGrowthState, __LINE__);
    if (r != 0) return r;
    if (state == nullptr) return avi_edit_Fail(editor, kStateGrowthState, AVI_ERR_INTERNAL, __LINE__);
    *state = 0;
    if ((r = state_open(editor, kStateGrowthState, __LINE__)) != 0) return r;
    *state = avi_cache_GetGrowthState(editor->values.pEntryCache);
    return 0;
}

uint32_t avi_edit_GetIndexHeaderValue(avi_AVIndexEditor* editor, uint32_t* value, uint32_t* secondValue) {
    uint32_t r = state_begin(editor, kStateIndexHeaderValue, __LINE__);
    if (r != 0) return r;
    if (value == nullptr) return avi_edit_Fail(editor, kStateIndexHeaderValue, AVI_ERR_INTERNAL, __LINE__);
    *value = 0;
    if (secondValue != nullptr) *secondValue = 0;  // no index keeps a second one
    if ((r = state_open(editor, kStateIndexHeaderValue, __LINE__)) != 0) return r;
    r = avi_sdk_GetIndexHeaderValue(editor->head.owner, value);
    return r != 0 ? avi_edit_Fail(editor, kStateIndexHeaderValue, r, __LINE__) : 0;
}

uint32_t avi_edit_GetDateFolderCount(avi_AVIndexEditor* editor, uint32_t kind, uint32_t* count) {
    uint32_t r = state_begin(editor, kStateDateFolderCount, __LINE__);
    if (r != 0) return r;
    if (count == nullptr) return avi_edit_Fail(editor, kStateDateFolderCount, AVI_ERR_INTERNAL, __LINE__);
    *count = 0;
    if ((r = avi_common_CheckKind(kind)) != 0) return avi_edit_Fail(editor, kStateDateFolderCount, r, __LINE__);
    if ((r = state_open(editor, kStateDateFolderCount, __LINE__)) != 0) return r;
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(editor->values.pEntryCache, kind);
    r = avi_sdk_GetFolderEntryCount(editor->head.owner, category, count);
    return r != 0 ? avi_edit_Fail(editor, kStateDateFolderCount, r, __LINE__) : 0;
}
