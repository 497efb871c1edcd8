// The editor's estimate of how far the index files must grow before a recording: the two
// property files by whole blocks of the index's block area for the contents' property data,
// the thumbnail picture file by whole slots for their thumbnails; nothing is changed.
#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kGrowthAlt = 86,
    kGrowthFor = 87,
    kGrowth = 102,
};
// The set definition's size record: the bytes added to every property-data request and the
// thumbnails added to every thumbnail request.
constexpr uint32_t kGrowthSpecExtraBytes = 46;
constexpr uint32_t kGrowthSpecExtraThumbs = 47;
constexpr uint64_t kGrowthBytesPerContent = 512;
constexpr uint64_t kGrowthWordMax = 0xFFFFFFFFull;

uint32_t growth_word(uint64_t value) { return static_cast<uint32_t>(value > kGrowthWordMax ? kGrowthWordMax : value); }

// What a file of that size lacks of the required length; 0 when it is as long or beyond 32
// bits already. A figure beyond 32 bits is given as all ones.
uint32_t growth_of(uint64_t size, uint64_t required) {
    if ((size >> 32) != 0 || size >= required) return 0;
    return growth_word(required - size);
}

uint32_t growth_file(avi_AVIndexEditor* editor, uint32_t function, uint32_t which, uint64_t* size) {
    uint32_t exists = 0;
    qmf_AviPathDateTime created{}, modified{};
    CS_AviAcsr* owner = editor->head.owner;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    uint32_t r = which == 0   ? avi_man_GetOrigPropFileInfo(owner, manager, &exists, size, &created, &modified)
                 : which == 1 ? avi_man_GetBkupPropFileInfo(owner, manager, &exists, size, &created, &modified)
                              : avi_man_GetThumPictFileInfo(owner, manager, &exists, size, &created, &modified);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    return exists == 0 ? avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__) : 0;
}

uint32_t growth_run(avi_AVIndexEditor* editor, uint32_t function, uint32_t thumbContents, uint32_t propContents,
                    uint32_t* origGrowth, uint32_t* bkupGrowth, uint32_t* thumbGrowth) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    if (origGrowth == nullptr || bkupGrowth == nullptr || thumbGrowth == nullptr)
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    *origGrowth = 0;
    *bkupGrowth = 0;
    *thumbGrowth = 0;
    uint64_t sizes[3] = {};
    for (uint32_t i = 0; i < 3; ++i)
        if ((r = growth_file(editor, function, i, &sizes[i])) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    const CS_AviSizeSpec* spec = CS_AviSetDef::GetSizeSpec();
    const uint32_t propRequest[2] = {
        growth_word(propContents * kGrowthBytesPerContent + spec->words[kGrowthSpecExtraBytes]), 1};
    uint32_t blocks = 0;
    if ((r = avi_sdk_GetPropExtendCount(owner, 1, propRequest, &blocks)) != 0)
        return avi_edit_Fail(editor, function, r, __LINE__);
    if (blocks != 0) {
        uint32_t offset = 0, blockSize = 0, blockCount = 0;
        if ((r = avi_sdk_GetPropFileBaseSize(owner, &offset)) == 0 && (r = avi_sdk_GetPropBlockSize(owner, &blockSize)) == 0)
            r = avi_sdk_GetPropBlockCount(owner, &blockCount);
        if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
        const uint64_t required = offset + uint64_t{blockSize} * (uint64_t{blocks} + blockCount);
        *origGrowth = growth_of(sizes[0], required);
        *bkupGrowth = growth_of(sizes[1], required);
    }
    const uint16_t thumbFile = editor->values.thumbFileNo;
    const uint32_t thumbRequest[2] = {growth_word(uint64_t{thumbContents} + spec->words[kGrowthSpecExtraThumbs]), 1};
    uint32_t slots = 0;
    if ((r = avi_sdk_GetThumbnailExtendCount(owner, thumbFile, 1, thumbRequest, &slots)) != 0)
        return avi_edit_Fail(editor, function, r, __LINE__);
    if (slots == 0) return 0;
    uint32_t slotSize = 0;
    uint32_t item[4] = {};  // the file's 12-byte name and its slot count, as the table stores them
    if ((r = avi_sdk_GetThumbnailSlotSize(owner, thumbFile, &slotSize)) == 0)
        r = avi_sdk_GetThumbnailTableList(owner, thumbFile, 0, 1, item);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    const uint32_t current = avi_sdk_FileItemCount(item);
    *thumbGrowth = growth_of(sizes[2], uint64_t{slotSize} * (uint64_t{slots} + current));
    return 0;
}

}  // namespace

uint32_t avi_edit_GetFileGrowth(avi_AVIndexEditor* editor, uint32_t contents, uint32_t* origGrowth,
                                uint32_t* bkupGrowth, uint32_t* thumbGrowth) {
    return growth_run(editor, kGrowth, contents, contents, origGrowth, bkupGrowth, thumbGrowth);
}

uint32_t avi_edit_GetFileGrowthFor(avi_AVIndexEditor* editor, uint32_t thumbContents, uint32_t propContents,
                                   uint32_t* origGrowth, uint32_t* bkupGrowth, uint32_t* thumbGrowth) {
    return growth_run(editor, kGrowthFor, thumbContents, propContents != 0 ? propContents : thumbContents, origGrowth,
                      bkupGrowth, thumbGrowth);
}

uint32_t avi_edit_GetFileGrowthAlt(avi_AVIndexEditor* editor, uint32_t contents, uint32_t* origGrowth,
                                   uint32_t* bkupGrowth, uint32_t* thumbGrowth) {
    return growth_run(editor, kGrowthAlt, contents, contents, origGrowth, bkupGrowth, thumbGrowth);
}
