// The editor's look at the index as a whole: the header figures the property file's used
// length follows from, the header of a property file and the check of both, the growth of
// the three files, the final write of a pending edit, an entry's thumbnail data and picture,
// and the number of a mark across the MPLS entries.
#include <cstring>

#include "avindex/agent/avi_editor.h"
#include "avindex/port/avi_dsc_mon.h"

namespace {

// Each number names one public method of this group when its trace, failure or log record is
// written, so a record can be tied to the method that made it.
enum : uint32_t {
    kAviEditReadThumbPicture = 179,
    kAviEditGetThumbData = 180,
    kAviEditGetMarkNumber = 189,
    kAviEditCheckGrowth = 392,
    kAviEditGrowFiles = 393,
};
// Number of entry ids avi_edit_GetMarkNumber takes per read. It also sizes an array on that
// method's stack, so raising it costs stack space.
constexpr uint32_t kHeaderReferenceBatch = 1024;
constexpr uint32_t kHeaderLengthBytes = 4;  // the picture's length at the start of its first slot
// The order matters: position i in this list fills kindValues[i] of the header, so kind 17 lands
// in kindValues[2].
constexpr uint8_t kHeaderKinds[4] = {2, 4, 17, 18};
// The allowances the growth check asks room for: property blocks for 3600 contents, one
// thumbnail slot.
constexpr uint32_t kHeaderPropAllowance[2] = {3600, 1};
constexpr uint32_t kHeaderThumbAllowance[2] = {1, 1};

// A failure the header reads return: a library code of the file interface and the port's
// out of memory; any other leaves the item not available.
bool header_returned(uint32_t r) { return CS_AviIsLibError(r) || r == AVI_SDK_ERR_NO_MEMORY; }

// Prints one value in hexadecimal when the monitor's value level is switched on. The cast to
// unsigned long is there to match %lX in the format.
void header_print(const char* function, const char* label, uint32_t value) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_edit_basic][%s]:%s = 0x%lX\\n", function, label,
                         static_cast<unsigned long>(value));
}

// Writes an output the caller may leave out by passing null. T is deduced from both arguments, so
// the value has to have exactly the output's type; this is why callers write 0u or
// qmf_AviEntryId{0} and not a plain 0.
template <typename T>
void header_set(T* out, T value) {
    if (out != nullptr) *out = value;
}

// Bytes per slot of the thumbnail file, taken from the set definition. avi_edit_ReadThumbPicture
// uses it both for the slot's position and for the room inside it.
uint32_t header_slot_size() { return CS_AviSetDef::GetSetSpec()->thumbnail.dataLimit; }

}  // namespace

qmf_AviFile* avi_edit_GetOrigPropHandle(avi_AVIndexEditor* editor) {
    return editor != nullptr ? avi_man_GetOrigPropHandle(editor->head.pAviFileMan) : nullptr;
}

// Collects the figures in local variables through a chain in which a read runs only while r is
// still 0, and hands them out together at the end. A caller therefore sees either found 1 with the
// four figures set or found 0 with zeros, and no mixture of the two.
uint32_t avi_edit_GetUsedLengthInfo(avi_AVIndexEditor* editor, uint32_t* found, uint32_t* blockAreaOffset,
                                    uint32_t* headerLength, uint32_t* blockSize, uint32_t* blockCount) {
    header_set(found, 0u);
    header_set(blockAreaOffset, 0u);
    header_set(headerLength, 0u);
    header_set(blockSize, 0u);
    header_set(blockCount, 0u);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t offset = 0, length = 0, size = 0;
    int32_t further = 0, second = 0;
    uint16_t type = 0;
    uint32_t r = avi_sdk_GetPropFileBaseSize(owner, &offset);
    if (r == 0) r = avi_sdk_GetThumbPictFileValue(owner, &length);
    if (r == 0) r = avi_sdk_GetFormatSupport(owner, &further, &second);
    // The block size and block table are asked for only when the format support call gave a
    // nonzero first value; otherwise size and type stay 0 and the method ends with found 0.
    if (r == 0 && further != 0) r = avi_sdk_GetPropBlockSize(owner, &size);
    if (r == 0 && further != 0) r = avi_sdk_GetPropBlockTableCount(owner, &type);
    uint32_t record[4] = {};
    if (r == 0 && further != 0 && type != 0) r = avi_sdk_GetPropBlockTable(owner, 0, 1, record);
    // A failure outside header_returned is turned into success with found 0, so a return of 0
    // alone does not mean that the figures are there.
    if (r != 0) return header_returned(r) ? r : 0;
    if (further == 0 || type == 0) return 0;
    header_set(found, 1u);
    header_set(blockAreaOffset, offset);
    header_set(headerLength, length);
    header_set(blockSize, size);
    // The count comes from the first record of the block table, read above with start 0 and count
    // 1.
    header_set(blockCount, avi_sdk_FileItemCount(record));
    return 0;
}

// Fills the header step by step and marks the progress in two fields: read once the version is
// known, complete once the last value is in. Failures outside header_returned come back as 0, so
// the caller has to look at both fields before using the rest.
uint32_t avi_edit_ReadPropFileHeader(avi_AVIndexEditor* editor, qmf_AviFile* propertyFile,
                                     avi_PropFileHeader* header) {
    if (header != nullptr) std::memset(header, 0, sizeof *header);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    if (header == nullptr) return AVI_ERR_INTERNAL;
    // The reads go through the property file's stream: none of them is an edit the backup
    // cache must copy.
    avi_bkcache_SaveSwitch(propertyFile);
    // Switched off after the save above, because avi_bkcache_RestoreSwitch below puts back what
    // was saved. No return may be added between here and that call, or the file would stay out of
    // the backup cache.
    avi_bkcache_BkupCacheOff(propertyFile);
    CS_AviAcsr* owner = editor->head.owner;
    int32_t further = 0, second = 0;
    uint32_t mode = 0, flag = 0;
    uint32_t r = avi_sdk_GetFormatVersion(owner, &header->formatVersion);
    if (r == 0) {
        // Set before the further reads, so a failure in one of them leaves read 1 and complete 0.
        header->read = 1;
        r = avi_sdk_GetFormatSupport(owner, &further, &second);
    }
    // With a zero first support value the remaining fields stay 0 and complete stays 0, yet the
    // method returns success.
    if (r == 0 && further != 0) {
        r = avi_sdk_GetHeaderWord2(owner, &header->ownerId);
        if (r == 0) r = avi_sdk_GetIndexInfoName(owner, &header->identityCode, header->identifier);
        if (r == 0) r = avi_sdk_GetIndexInfoMode(owner, &mode);
        if (r == 0) r = avi_sdk_GetIndexInfoFlag0(owner, &flag);
        // Just the low byte of each value is kept: 0x0102 would be stored as 0x02.
        header->formatBytes[0] = static_cast<uint8_t>(mode);
        header->formatBytes[1] = static_cast<uint8_t>(flag);
        // The loop ends at the first failing kind, and complete is then not set.
        for (uint32_t i = 0; r == 0 && i < 4; ++i) r = avi_sdk_GetBytePairValue(owner, kHeaderKinds[i], &header->kindValues[i]);
        if (r == 0) header->complete = 1;
    }
    // Restored before r is looked at, so a failed read leaves the switch as it was found too.
    avi_bkcache_RestoreSwitch(propertyFile);
    if (r != 0) return header_returned(r) ? r : 0;
    return 0;
}

// Answers whether both property files carry a header that fits the set definition, and keeps the
// answer in the entry cache as well. A missing file is an answer of 0 with success. Other failures
// return their code, leave valid at 0 and do not touch the cached answer.
uint32_t avi_edit_ArePropFilesValid(avi_AVIndexEditor* editor, uint32_t* valid) {
    header_set(valid, 0u);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    if (valid == nullptr) return AVI_ERR_INTERNAL;
    CS_AviAcsr* owner = editor->head.owner;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    uint32_t origExists = 0, bkupExists = 0;
    uint64_t size = 0;
    qmf_AviPathDateTime d1{}, d2{};
    uint32_t r = avi_man_GetOrigPropFileInfo(owner, manager, &origExists, &size, &d1, &d2);
    // The size and the two date-times are overwritten by this second call; just the two exists
    // values are used afterwards.
    if (r == 0) r = avi_man_GetBkupPropFileInfo(owner, manager, &bkupExists, &size, &d1, &d2);
    // The error code is tested first because the exists values count only after successful calls.
    // If the first call reports no file, the second is skipped and bkupExists is still 0.
    if (r == AVI_ERR_NOT_FILE || (r == 0 && (origExists == 0 || bkupExists == 0))) {
        avi_cache_SetPropFilesValid(editor->values.pEntryCache, 0);
        return 0;
    }
    if (r != 0) return r;
    // Both headers are read through the open index object, each with its file's stream
    // kept out of the backup cache while it is read.
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    qmf_AviFile* files[2] = {avi_man_GetOrigPropHandle(manager), avi_man_GetBkupPropHandle(manager)};
    uint32_t passed = 1;
    // passed can only go from 1 to 0, so one header that does not fit decides the result. The loop
    // still goes on to the second file, whose read failure would be returned in place of an
    // answer.
    for (qmf_AviFile* file : files) {
        avi_PropFileHeader header;
        if ((r = avi_edit_ReadPropFileHeader(editor, file, &header)) != 0) return r;
        // read and complete are tested before the values because a header read in part holds
        // zeros. The version is compared with the low 16 bits of formatMajor, and the identifier
        // over the full size of its field.
        if (header.read == 0 || header.complete == 0 ||
            header.formatVersion != static_cast<uint16_t>(spec->formatMajor) ||
            header.identityCode != spec->indexInfoCode ||
            qmf_avi_MemCmp(header.identifier, spec->indexInfoName, sizeof header.identifier) != 0)
            passed = 0;
    }
    *valid = passed;
    avi_cache_SetPropFilesValid(editor->values.pEntryCache, passed);
    return 0;
}

// Gathers the sizes of the three files and the room left on the medium, and lets
// avi_sdk_CheckIndexFileGrowth work out the state and the amounts. It changes no file; the two
// amounts are what avi_edit_GrowFiles takes as its arguments.
uint32_t avi_edit_CheckGrowth(avi_AVIndexEditor* editor, uint32_t* growthState, uint32_t* propBlocksToAdd,
                              uint32_t* thumbSlotsToAdd) {
    // Cleared before the null check, so the outputs are defined on every return path.
    header_set(growthState, 0u);
    header_set(propBlocksToAdd, 0u);
    header_set(thumbSlotsToAdd, 0u);
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kAviEditCheckGrowth, __LINE__);
    avi_edit_Trace(editor, kAviEditCheckGrowth);
    CS_AviAcsr* owner = editor->head.owner;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    uint32_t exists[3] = {};
    uint64_t sizes[3] = {};
    qmf_AviPathDateTime d1{}, d2{};
    uint32_t r = avi_man_GetOrigPropFileInfo(owner, manager, &exists[0], &sizes[0], &d1, &d2);
    if (r == 0) r = avi_man_GetBkupPropFileInfo(owner, manager, &exists[1], &sizes[1], &d1, &d2);
    if (r == 0) r = avi_man_GetThumPictFileInfo(owner, manager, &exists[2], &sizes[2], &d1, &d2);
    if (r != 0) return avi_edit_Fail(editor, kAviEditCheckGrowth, r, __LINE__);
    // All three files have to exist here. A missing one is an error, whereas
    // avi_edit_ArePropFilesValid treats a missing property file as a plain answer.
    if (exists[0] == 0 || exists[1] == 0 || exists[2] == 0)
        return avi_edit_Fail(editor, kAviEditCheckGrowth, AVI_ERR_INTERNAL, __LINE__);
    uint32_t whole = 0, remaining = 0;
    // The call delivers two figures; whole is not used and remaining goes into the check.
    if ((r = avi_io_GetMediaRemainInfo(owner, avi_man_GetRootPath(manager), &whole, &remaining)) != 0)
        return avi_edit_Fail(editor, kAviEditCheckGrowth, r, __LINE__);
    uint32_t state = 0, blocks = 0, slots = 0;
    // The sizes go in as original, backup, thumbnail. They share one type, so the compiler would
    // not notice two of them being swapped.
    r = avi_sdk_CheckIndexFileGrowth(owner, editor->values.thumbFileNo, sizes[0], sizes[1], sizes[2], remaining, 1,
                                     kHeaderPropAllowance, 1, kHeaderThumbAllowance, &state, &blocks, &slots);
    if (r != 0) return avi_edit_Fail(editor, kAviEditCheckGrowth, r, __LINE__);
    // Stored once the check has succeeded; a failure above leaves the earlier state in the cache.
    avi_cache_SetGrowthState(editor->values.pEntryCache, state);
    header_set(growthState, state);
    header_set(propBlocksToAdd, blocks);
    header_set(thumbSlotsToAdd, slots);
    return 0;
}

// Extends the files by the amounts given. It needs the thumbnail file's current size for that, so
// that file must exist already.
uint32_t avi_edit_GrowFiles(avi_AVIndexEditor* editor, uint32_t propBlocksToAdd, uint32_t thumbSlotsToAdd) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kAviEditGrowFiles, __LINE__);
    avi_edit_Trace(editor, kAviEditGrowFiles);
    CS_AviAcsr* owner = editor->head.owner;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    uint32_t exists = 0;
    uint64_t size = 0;
    qmf_AviPathDateTime d1{}, d2{};
    uint32_t r = avi_man_GetThumPictFileInfo(owner, manager, &exists, &size, &d1, &d2);
    if (r != 0) return avi_edit_Fail(editor, kAviEditGrowFiles, r, __LINE__);
    if (exists == 0) return avi_edit_Fail(editor, kAviEditGrowFiles, AVI_ERR_INTERNAL, __LINE__);
    // The call reports what it really added. These counts are not passed on, so the caller learns
    // just success or failure.
    uint32_t blocksAdded = 0, slotsAdded = 0;
    r = avi_sdk_ExtendIndexFilesWithThumbFile(owner, avi_man_GetThumPictHandle(manager), static_cast<uint32_t>(size),
                                              editor->values.thumbFileNo, propBlocksToAdd, &blocksAdded,
                                              thumbSlotsToAdd, &slotsAdded);
    if (r != 0) return avi_edit_Fail(editor, kAviEditGrowFiles, r, __LINE__);
    // Clears the state avi_edit_CheckGrowth stored. This comes after the extension has succeeded,
    // so a failed attempt leaves the stored state standing.
    avi_cache_SetGrowthState(editor->values.pEntryCache, 0);
    return 0;
}

// Puts the modification time, owner id and time zone into the index header and then flushes.
// Without an open index handle there is nothing to write and the result is 0. Failures come back
// unlogged, so recording them is up to the caller.
uint32_t avi_edit_WriteIndex(avi_AVIndexEditor* editor, uint32_t modificationTime) {
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    if (editor->head.aviHandle == nullptr) return 0;
    CS_AviAcsr* owner = editor->head.owner;
    // The owner id is cut to 16 bits, so 0x12345 would be written as 0x2345; without a set
    // definition it is 0.
    const uint16_t ownerId =
        editor->head.setDef != nullptr ? static_cast<uint16_t>(editor->head.setDef->GetOwnerId()) : 0;
    uint32_t r = avi_sdk_SetIndexHeaderValue(owner, modificationTime);
    if (r == 0) r = avi_sdk_SetHeaderWord2(owner, ownerId);
    if (r == 0) r = avi_sdk_SetModificationTimeZone(owner, 0);
    // The flush has to come last so that it carries the header values set above, and it is skipped
    // if one of them could not be set.
    if (r == 0) r = avi_sdk_Flush(owner);
    return r;
}

// Copies as much of an entry's thumbnail data as fits. With 5000 bytes stored and a buffer of
// 4096, size is 5000, readSize 4096 and complete 0. A bufferSize of 0 needs no buffer and serves
// to ask for the size.
uint32_t avi_edit_GetThumbData(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t bufferSize, uint32_t* found,
                               uint32_t* size, uint32_t* complete, uint32_t* readSize, void* buffer) {
    header_set(found, 0u);
    header_set(size, 0u);
    header_set(complete, 0u);
    header_set(readSize, 0u);
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kAviEditGetThumbData, __LINE__);
    avi_edit_Trace(editor, kAviEditGetThumbData);
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t total = 0;
    uint32_t r = avi_sdk_GetThumbnailDataSize(owner, entry, &total);
    if (r != 0) return avi_edit_Fail(editor, kAviEditGetThumbData, r, __LINE__);
    header_print("avi_edit_GetThumbData", "ThumbDataSize", total);
    // No thumbnail data is not a failure: the result is 0 with found 0.
    if (total == 0) return 0;
    header_set(found, 1u);
    header_set(size, total);
    const uint32_t read = total < bufferSize ? total : bufferSize;
    // Comes after found and size are set, so a caller that gets this error still has the total.
    if (read != 0 && buffer == nullptr) return avi_edit_Fail(editor, kAviEditGetThumbData, AVI_ERR_INTERNAL, __LINE__);
    if (read != 0 && (r = avi_sdk_ReadThumbnailData(owner, entry, 0, read, buffer)) != 0)
        return avi_edit_Fail(editor, kAviEditGetThumbData, r, __LINE__);
    header_set(readSize, read);
    header_set(complete, read == total ? 1u : 0u);
    return 0;
}

// Joins a picture from the slots listed for the entry. The first slot opens with a length that
// counts its own 4 bytes. If slots were 4096 bytes and that length 10004, the picture would be
// 10000 bytes, taken as pieces of 4092, 4096 and 1812.
uint32_t avi_edit_ReadThumbPicture(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t bufferSize,
                                   uint32_t* found, uint32_t* pictureLength, uint32_t* complete, uint32_t* readSize,
                                   void* buffer) {
    header_set(found, 0u);
    header_set(pictureLength, 0u);
    header_set(complete, 0u);
    header_set(readSize, 0u);
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kAviEditReadThumbPicture, __LINE__);
    avi_edit_Trace(editor, kAviEditReadThumbPicture);
    CS_AviAcsr* owner = editor->head.owner;
    const char* kFn = "avi_edit_ReadThumbPicture";
    uint32_t record[4] = {};
    uint32_t slotCount = 0;
    uint32_t r = avi_sdk_GetThumbnailTableList(owner, editor->values.thumbFileNo, 0, 1, record);
    if (r == 0) r = avi_sdk_GetEntryFilledBlockCount(owner, entry, &slotCount);
    if (r != 0) return avi_edit_Fail(editor, kAviEditReadThumbPicture, r, __LINE__);
    if (slotCount == 0) return 0;
    // Checked against bufferSize before anything is read, so found is still 0 when this error is
    // returned.
    if (bufferSize != 0 && buffer == nullptr)
        return avi_edit_Fail(editor, kAviEditReadThumbPicture, AVI_ERR_INTERNAL, __LINE__);
    header_set(found, 1u);
    // The file's slot count, from the first thumbnail table record; it is the upper bound for the
    // slot numbers below.
    const uint32_t fileSlots = avi_sdk_FileItemCount(record);
    const uint32_t slotSize = header_slot_size();
    qmf_AviFile* file = avi_man_GetThumPictHandle(editor->head.pAviFileMan);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t length = 0, read = 0;
    bool first = true;
    for (uint32_t i = 0; i < slotCount; ++i) {
        header_print(kFn, "SlotIndex", i);
        uint32_t slot = 0;
        if ((r = avi_sdk_GetEntryBlockList(owner, entry, i, 1, &slot)) != 0)
            return avi_edit_Fail(editor, kAviEditReadThumbPicture, r, __LINE__);
        // a slot outside the file ends the picture there: a later slot read in its place
        // would put its bytes where the missing ones belong
        if (slot == 0 || slot > fileSlots) break;
        // Slots are numbered from 1, so slot 1 starts at offset 0 and slot 3 at twice the slot
        // size. The check above has ruled out 0, which would make the subtraction wrap.
        if ((r = avi_io_FSeekUInt32(file, (slot - 1) * slotSize, QMF_AVI_SEEK_SET)) != 0)
            return avi_edit_Fail(editor, kAviEditReadThumbPicture, r, __LINE__);
        uint32_t room = slotSize;
        if (first) {
            uint8_t bytes[kHeaderLengthBytes] = {};
            if ((r = avi_io_FRead(bytes, sizeof bytes, file)) != 0)
                return avi_edit_Fail(editor, kAviEditReadThumbPicture, r, __LINE__);
            // The length is stored high byte first: 00 00 27 14 gives 10004. The bytes are widened
            // before the shift because a byte of 0x80 or more, shifted by 24 as an int, would run
            // into the sign bit.
            const uint32_t value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
            header_print(kFn, "ThumPictDataSize", value);
            // A length of 4 or less leaves no picture byte, and the subtraction below could wrap.
            // The value is recorded and the call ends with success: found 1, pictureLength 0,
            // complete 0. A length of 5 is the smallest that passes.
            if (value < kHeaderLengthBytes + 1) {
                avi_edit_Param(editor, 8, value);
                return 0;
            }
            length = value - kHeaderLengthBytes;
            header_set(pictureLength, length);
            room -= kHeaderLengthBytes;
            first = false;
        }
        // The piece is the smallest of what the picture still lacks, what the slot still holds and
        // what the buffer still takes. read can therefore not pass length or bufferSize, which
        // keeps both subtractions from wrapping.
        uint32_t piece = length - read;
        if (piece > room) piece = room;
        if (piece > bufferSize - read) piece = bufferSize - read;
        if (piece != 0 && (r = avi_io_FRead(out + read, piece, file)) != 0)
            return avi_edit_Fail(editor, kAviEditReadThumbPicture, r, __LINE__);
        read += piece;
        // Updated after each slot, so after a failure in a later one the caller knows how many
        // bytes at the start of the buffer are filled.
        header_set(readSize, read);
        // With a bufferSize of 0 this ends the loop after the first slot, once pictureLength is
        // known.
        if (read == length || read == bufferSize) break;
    }
    // The test for a nonzero length is needed when the first slot was already outside the file:
    // read and length are then both 0 and would otherwise count as complete.
    header_set(complete, length != 0 && read == length ? 1u : 0u);
    header_print(kFn, "ThumbDataSize", length);
    return 0;
}

// Finds the one MPLS entry that refers to the mark, then the mark's place in that entry's
// reference list, and adds the base the entry cache holds for this MPLS. With a base of 12, a mark
// at index 1029 of the list gets number 1042.
uint32_t avi_edit_GetMarkNumber(avi_AVIndexEditor* editor, qmf_AviEntryId markEntry, uint32_t* number,
                                qmf_AviEntryId* mplsEntry) {
    header_set(number, 0u);
    header_set(mplsEntry, qmf_AviEntryId{0});
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kAviEditGetMarkNumber, __LINE__);
    avi_edit_Trace(editor, kAviEditGetMarkNumber);
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetReferenceSrcEntryCount(owner, markEntry, &count);
    if (r != 0) return avi_edit_Fail(editor, kAviEditGetMarkNumber, r, __LINE__);
    // A mark has to be referred to by exactly one entry. None and several are told apart by their
    // error codes.
    if (count == 0) return avi_edit_Fail(editor, kAviEditGetMarkNumber, AVI_ERR_NOT_ONE, __LINE__);
    if (count > 1) return avi_edit_Fail(editor, kAviEditGetMarkNumber, AVI_ERR_UNEXPECTED, __LINE__);
    qmf_AviEntryId mpls = 0;
    if ((r = avi_sdk_GetReferenceSrcEntryList(owner, markEntry, 0, 1, &mpls)) != 0)
        return avi_edit_Fail(editor, kAviEditGetMarkNumber, r, __LINE__);
    uint32_t base = 0;
    if ((r = avi_cache_GetMarkBase(editor->values.pEntryCache, mpls, &base)) != 0)
        return avi_edit_Fail(editor, kAviEditGetMarkNumber, r, __LINE__);
    uint32_t marks = 0;
    if ((r = avi_sdk_GetReferenceDstEntryCount(owner, mpls, &marks)) != 0)
        return avi_edit_Fail(editor, kAviEditGetMarkNumber, r, __LINE__);
    qmf_AviEntryId batch[kHeaderReferenceBatch];
    // For 2500 references the reads are 1024, 1024 and 452 entries long.
    for (uint32_t start = 0; start < marks; start += kHeaderReferenceBatch) {
        const uint32_t n = marks - start < kHeaderReferenceBatch ? marks - start : kHeaderReferenceBatch;
        if ((r = avi_sdk_GetReferenceDstEntryList(owner, mpls, start, n, batch)) != 0)
            return avi_edit_Fail(editor, kAviEditGetMarkNumber, r, __LINE__);
        for (uint32_t i = 0; i < n; ++i) {
            if (batch[i] != markEntry) continue;
            // start + i is the position from 0 in the whole list, not in the batch; the added 1
            // makes the numbers start at 1.
            header_set(number, base + start + i + 1);
            header_set(mplsEntry, mpls);
            return 0;
        }
    }
    // Reached when the MPLS refers to no entry equal to the mark, although the mark's source list
    // named that MPLS.
    return avi_edit_Fail(editor, kAviEditGetMarkNumber, AVI_ERR_NOT_ONE, __LINE__);
}
