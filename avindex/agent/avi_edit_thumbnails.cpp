// A content's thumbnail in the thumbnail picture file: the slots the index gives the entry
// written straight with the caller's record (its length first), and the record read back
// into the caller's buffer without its length, by entry or by position.
#include <cstring>
#include <initializer_list>

#include "avindex/agent/avi_editor.h"
#include "avindex/port/avi_dsc_mon.h"

namespace {

enum : uint32_t {
    kThumbSet = 19,
    kThumbWrite = 20,
    kThumbGetData = 163,
    kThumbExists = 164,
    kThumbGetEntry = 294,
};
constexpr uint32_t kThumbKinds = 6;
constexpr uint32_t kThumbHeader = 4;
constexpr uint8_t kThumbContentType = 17;
constexpr uint8_t kThumbClipType = 18;

uint32_t thumb_slot_size() { return CS_AviSetDef::GetSetSpec()->thumbnail.dataLimit; }

void thumb_print(const char* function, const char* label, unsigned long value) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_edit_edit][%s]:%s = 0x%lX\\n", function, label, value);
}

template <typename T>
void thumb_set(T* out, T value) {
    if (out != nullptr) *out = value;
}

// A setter's failure: the editor broken and the original to be restored.
uint32_t thumb_break(avi_AVIndexEditor* editor, uint32_t r, uint32_t line) {
    avi_edit_Fail(editor, kThumbSet, r, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, 10);
    return r;
}

// The slot count of the index's thumbnail picture file record.
uint32_t thumb_file_slots(avi_AVIndexEditor* editor, uint32_t* slots) {
    uint32_t record[16] = {};
    const uint32_t r = avi_sdk_GetThumbnailTableList(editor->head.owner, editor->values.thumbFileNo, 0, 1, record);
    *slots = avi_sdk_FileItemCount(record);
    return r;
}

// The common part of both setters from the record size on: the files opened for writing,
// the entry of the position found where one is given, the record written, the edit kept.
uint32_t thumb_set_record(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* position,
                          qmf_AviEntryId entry, uint32_t size, const void* buffer, const avi_DateTime* dateTime) {
    avi_edit_Trace(editor, kThumbSet);
    CS_AviMon::PrintError("Thumbnail Size", size);
    uint32_t r = avi_edit_CheckState(editor, kThumbSet);
    if (r != 0) return avi_edit_Fail(editor, kThumbSet, r, __LINE__);
    uint32_t seconds = 0;
    if (dateTime == nullptr || buffer == nullptr) return thumb_break(editor, AVI_ERR_INTERNAL, __LINE__);
    if ((r = avi_lib_LocalDateTimeToSec(dateTime, &seconds)) != 0) return thumb_break(editor, r, __LINE__);
    if (size < kThumbHeader || size > thumb_slot_size()) {
        avi_edit_Param(editor, 7, size);
        return thumb_break(editor, AVI_ERR_RANGE, __LINE__);
    }
    CS_AviAcsr* owner = editor->head.owner;
    if ((r = avi_man_SetOrigPropFileOpen(owner, editor->head.pAviFileMan, 1)) != 0) return thumb_break(editor, r, __LINE__);
    if ((r = avi_man_OpenThumPictFile(owner, editor->head.pAviFileMan, 1)) != 0) return thumb_break(editor, r, __LINE__);
    if (position != nullptr) {
        uint32_t count = 0;
        if ((r = avi_edit_GetContentAt(editor, kind, 0, position, &entry, &count)) != 0)
            return thumb_break(editor, r, __LINE__);
    }
    if ((r = SetBasicThumbnailData_NoUseSDK(editor, entry, size, buffer)) != 0) return thumb_break(editor, r, __LINE__);
    editor->values.modifyState = AVI_MODIFY_NEED_FLUSH;
    editor->values.modifyTime = seconds;
    editor->values.modifyTzOffset = dateTime->td;
    return 0;
}

// The file at least as long as its record's slots, then the record over the entry's slots.
uint32_t thumb_write_slots(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t size, const uint8_t* data,
                           uint32_t n, uint32_t* slots) {
    CS_AviAcsr* owner = editor->head.owner;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    const uint32_t slotSize = thumb_slot_size();
    uint32_t r = avi_sdk_AllocThumbnailSlots(owner, entry, editor->values.thumbFileNo, n, slots);
    uint32_t fileSlots = 0;
    if (r == 0) r = thumb_file_slots(editor, &fileSlots);
    if (r != 0) return r;
    qmf_AviFile* file = avi_man_GetThumPictHandle(manager);
    uint32_t found = 0;
    uint64_t fileSize = 0;
    avi_WideDateTime a{}, b{};
    if ((r = avi_util_IsExistFile(owner, avi_man_GetThumPictPath(manager), &found, &fileSize, &a, &b)) != 0) return r;
    if (fileSize / slotSize < fileSlots) {
        const uint8_t zero = 0;
        if ((r = avi_io_FSeekUInt32(file, fileSlots * slotSize - 1, QMF_AVI_SEEK_SET)) != 0) return r;
        if ((r = avi_io_FWrite(&zero, 1, file)) != 0) return r;
    }
    uint32_t written = 0, pos = 0;
    for (; written < size && pos < n; ++pos) {
        const uint32_t slot = slots[pos];
        if (slot == 0 || slot > fileSlots) return AVI_ERR_INTERNAL;
        if ((r = avi_io_FSeekUInt32(file, (slot - 1) * slotSize, QMF_AVI_SEEK_SET)) != 0) return r;
        const uint32_t piece = size - written < slotSize ? size - written : slotSize;
        if (piece == 0) return AVI_ERR_INTERNAL;
        if ((r = avi_io_FWrite(data + written, piece, file)) != 0) return r;
        written += piece;
    }
    if (pos != n) {
        CS_AviMon::PrintError("GetThumbSlotCount", n);
        CS_AviMon::PrintError("SetThumbSlotCount", pos);
        avi_edit_Param(editor, 9, n);
        avi_edit_Param(editor, 10, pos);
        return AVI_ERR_INTERNAL;
    }
    return 0;
}

// The opening of the readers: both files without write access.
uint32_t thumb_open_for_read(avi_AVIndexEditor* editor) {
    uint32_t r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    if (r == 0) r = avi_man_OpenThumPictFile(editor->head.owner, editor->head.pAviFileMan, 0);
    return r;
}

}  // namespace

uint32_t SetBasicThumbnailData_NoUseSDK(avi_AVIndexEditor* editor, qmf_AviEntryId entryId, uint32_t recordSize,
                                        const void* recordBuffer) {
    if (editor == nullptr) return avi_edit_Fail(editor, kThumbWrite, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kThumbWrite);
    const uint32_t slotSize = thumb_slot_size();
    if (slotSize == 0 || recordSize == 0 || recordBuffer == nullptr)
        return avi_edit_Fail(editor, kThumbWrite, AVI_ERR_INTERNAL, __LINE__);
    const uint32_t n = (recordSize - 1) / slotSize + 1;
    CS_AviMon::PrintError("Thumbnail Slot Num", n);
    void* block = nullptr;
    uint32_t r = avi_lib_Calloc(editor->head.owner, n * sizeof(uint32_t), &block);
    if (r != 0) return avi_edit_Fail(editor, kThumbWrite, r, __LINE__);
    thumb_print("SetBasicThumbnailData_NoUseSDK", "avi_lib_Calloc(p_slotList)",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)));
    r = thumb_write_slots(editor, entryId, recordSize, static_cast<const uint8_t*>(recordBuffer), n,
                          static_cast<uint32_t*>(block));
    avi_lib_Free(editor->head.owner, block);
    if (r != 0) return avi_edit_Fail(editor, kThumbWrite, r, __LINE__);
    return 0;
}

uint32_t avi_edit_SetBasicThumbnailData(avi_AVIndexEditor* editor, qmf_AviEntryId entryId, uint32_t recordSize,
                                        const void* recordBuffer, const avi_DateTime* dateTime) {
    if (editor == nullptr) return avi_edit_Fail(editor, kThumbSet, AVI_ERR_NULL_HANDLE, __LINE__);
    return thumb_set_record(editor, 0, nullptr, entryId, recordSize, recordBuffer, dateTime);
}

uint32_t avi_edit_SetBasicThumbnailDataByPos(avi_AVIndexEditor* editor, uint32_t contentKind,
                                             const avi_ContentPosition* position, uint32_t recordSize,
                                             const void* recordBuffer, const avi_DateTime* dateTime) {
    if (editor == nullptr) return avi_edit_Fail(editor, kThumbSet, AVI_ERR_NULL_HANDLE, __LINE__);
    if (position == nullptr) return thumb_break(editor, AVI_ERR_INTERNAL, __LINE__);
    return thumb_set_record(editor, contentKind, position, 0, recordSize, recordBuffer, dateTime);
}

uint32_t avi_edit_GetBasicThumbnailData(avi_AVIndexEditor* editor, qmf_AviEntryId entryId, uint32_t bufferSize,
                                        uint32_t* exists, uint32_t* dataSize, uint32_t* complete, uint32_t* bytesRead,
                                        void* buffer) {
    return avi_edit_ReadThumbPicture(editor, entryId, bufferSize, exists, dataSize, complete, bytesRead, buffer);
}

uint32_t avi_edit_GetEntryThumbnail(avi_AVIndexEditor* editor, qmf_AviEntryId entryId, uint32_t bufferSize,
                                    void* buffer, uint32_t* exists, uint32_t* dataSize, uint32_t* width,
                                    uint32_t* height) {
    thumb_set(exists, 0u);
    thumb_set(dataSize, 0u);
    thumb_set(width, 0u);
    thumb_set(height, 0u);
    if (editor == nullptr) return avi_edit_Fail(editor, kThumbGetEntry, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kThumbGetEntry);
    uint32_t r = avi_edit_CheckState(editor, kThumbGetEntry);
    if (r != 0) return avi_edit_Fail(editor, kThumbGetEntry, r, __LINE__);
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    thumb_set(width, uint32_t{spec->thumbnail.width});
    thumb_set(height, uint32_t{spec->thumbnail.height});
    if ((r = thumb_open_for_read(editor)) != 0) return avi_edit_Fail(editor, kThumbGetEntry, r, __LINE__);
    uint32_t valid = 0;
    uint8_t type = 0;
    if ((r = avi_sdk_GetEntryInfo(editor->head.owner, entryId, &valid, &type)) != 0)
        return avi_edit_Fail(editor, kThumbGetEntry, r, __LINE__);
    if (valid == 0 || (type != kThumbContentType && type != kThumbClipType))
        return avi_edit_Fail(editor, kThumbGetEntry, AVI_ERR_RANGE, __LINE__);
    uint32_t complete = 0, read = 0;
    if ((r = avi_edit_GetBasicThumbnailData(editor, entryId, bufferSize, exists, dataSize, &complete, &read, buffer)) != 0)
        return avi_edit_Fail(editor, kThumbGetEntry, r, __LINE__);
    return 0;
}

uint32_t avi_edit_GetThumbnailData(avi_AVIndexEditor* editor, uint32_t contentKind, uint32_t listSelector,
                                   const avi_ContentPosition* position, uint32_t bufferSize, uint32_t* exists,
                                   uint32_t* dataSize, uint32_t* complete, uint32_t* bytesRead, void* buffer,
                                   uint32_t* width, uint32_t* height) {
    for (uint32_t* out : {exists, dataSize, complete, bytesRead, width, height}) thumb_set(out, 0u);
    if (editor == nullptr) return avi_edit_Fail(editor, kThumbGetData, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kThumbGetData);
    uint32_t r = avi_edit_CheckState(editor, kThumbGetData);
    if (r != 0) return avi_edit_Fail(editor, kThumbGetData, r, __LINE__);
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    thumb_set(width, uint32_t{spec->thumbnail.width});
    thumb_set(height, uint32_t{spec->thumbnail.height});
    if (buffer == nullptr) return bufferSize == 0 ? 0 : avi_edit_Fail(editor, kThumbGetData, AVI_ERR_RANGE, __LINE__);
    if (contentKind >= kThumbKinds || position == nullptr)
        return avi_edit_Fail(editor, kThumbGetData, AVI_ERR_RANGE, __LINE__);
    if ((r = thumb_open_for_read(editor)) != 0) return avi_edit_Fail(editor, kThumbGetData, r, __LINE__);
    qmf_AviEntryId entry = 0;
    uint32_t count = 0;
    if ((r = avi_edit_GetContentAt(editor, contentKind, listSelector, position, &entry, &count)) != 0)
        return avi_edit_Fail(editor, kThumbGetData, r, __LINE__);
    if ((r = avi_edit_GetBasicThumbnailData(editor, entry, bufferSize, exists, dataSize, complete, bytesRead, buffer)) != 0)
        return avi_edit_Fail(editor, kThumbGetData, r, __LINE__);
    return 0;
}

uint32_t avi_edit_IsThumbnailExist(avi_AVIndexEditor* editor, uint32_t contentKind,
                                   const avi_ContentPosition* position, uint8_t* flag) {
    thumb_set(flag, uint8_t{0});
    if (editor == nullptr) return avi_edit_Fail(editor, kThumbExists, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kThumbExists);
    uint32_t r = avi_edit_CheckState(editor, kThumbExists);
    if (r != 0) return avi_edit_Fail(editor, kThumbExists, r, __LINE__);
    if (contentKind >= kThumbKinds || position == nullptr || flag == nullptr)
        return avi_edit_Fail(editor, kThumbExists, AVI_ERR_RANGE, __LINE__);
    if ((r = thumb_open_for_read(editor)) != 0) return avi_edit_Fail(editor, kThumbExists, r, __LINE__);
    qmf_AviEntryId entry = 0;
    uint32_t count = 0, slots = 0;
    if ((r = avi_edit_GetContentAt(editor, contentKind, 0, position, &entry, &count)) != 0)
        return avi_edit_Fail(editor, kThumbExists, r, __LINE__);
    if ((r = avi_sdk_GetEntryFilledBlockCount(editor->head.owner, entry, &slots)) != 0)
        return avi_edit_Fail(editor, kThumbExists, r, __LINE__);
    *flag = slots != 0 ? 1 : 0;
    return 0;
}
