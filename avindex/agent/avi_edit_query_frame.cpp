// The editor's query frame (no editor, a trace record, the outputs cleared, the state
// gate, the arguments checked, the property file opened) and the queries of the entry
// cache's category counts; the existence of a file for the owner.
#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

enum : uint32_t {
    kAviEditGetQueryInfo = 153,
    kAviEditGetCategoryContentCount = 154,
    kAviEditGetDateContentsCount = 156,
    kAviEditGetContentEntryId = 166,
    kAviEditHasMemberFiles = 171,
    kAviEditCheckFileExists = 182,
    kAviEditGetCategoryContentTotal = 183,
    kAviEditIsForeignOwner = 209,
    kAviEditGetLastMovieFileInfo = 233,
    kAviEditGetContentCount = 238,
};
constexpr uint32_t kAviCategories = 6;
constexpr uint32_t kAviEditIdBatch = 1024;

// Steps 1, 2 and 4 of the frame; the caller clears its outputs between them.
uint32_t avi_edit_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    if (CS_AviLog* log = avi_edit_GetLog(editor)) log->LogFuncCall(kAviEditModule, function);
    return 0;
}

uint32_t avi_edit_gate(avi_AVIndexEditor* editor, uint32_t function) { return avi_edit_CheckState(editor, function); }

// The original property file open, as every query over the index needs it.
uint32_t avi_edit_open_index(avi_AVIndexEditor* editor) {
    return avi_man_SetOrigPropFileOpen(avi_edit_GetOwner(editor),
                                       static_cast<avi_AviFileManager*>(avi_edit_GetFileManager(editor)), 0);
}

// A count of the entry cache; 0 without a cache or for a category past 5.
uint32_t avi_edit_cached(avi_AVIndexEditor* editor, uint32_t (*getter)(avi_EntryCache*, uint32_t),
                         uint32_t category) {
    avi_EntryCache* cache = avi_edit_GetEntryCache(editor);
    return cache != nullptr && category < kAviCategories ? getter(cache, category) : 0;
}

}  // namespace

uint32_t avi_edit_GetQueryInfo(avi_AVIndexEditor* editor, avi_QueryInfo* record) {
    uint32_t r = avi_edit_enter(editor, kAviEditGetQueryInfo);
    if (r != 0) return r;
    if (record != nullptr) *record = avi_QueryInfo{};
    if ((r = avi_edit_gate(editor, kAviEditGetQueryInfo)) != 0) return r;
    if (record == nullptr) return avi_edit_Fail(editor, kAviEditGetQueryInfo, AVI_ERR_RANGE, __LINE__);
    // AVCHD, M2PS, DCF, MP4-MPEG4, MP4-AVC, LMODE
    static constexpr uint32_t kOrder[6] = {2, 1, 0, 4, 5, 3};
    for (uint32_t i = 0; i < 6; ++i) {
        record->words[i] = avi_edit_cached(editor, avi_cache_GetContentNum, kOrder[i]);
        record->words[6 + i] = avi_edit_cached(editor, avi_cache_GetDateNum, kOrder[i]);
    }
    record->words[12] = avi_edit_cached(editor, avi_cache_GetPlaylistContentNum, 2);
    record->words[13] = avi_edit_cached(editor, avi_cache_GetPlaylistContentNum, 1);
    record->words[14] = avi_edit_cached(editor, avi_cache_GetPlaylistNum, 2);
    record->words[15] = avi_edit_cached(editor, avi_cache_GetPlaylistNum, 1);
    // the cache's two whole-index values: the growth state and the foreign-identifier flag
    avi_EntryCache* cache = avi_edit_GetEntryCache(editor);
    if (cache != nullptr) {
        record->words[16] = avi_cache_GetGrowthState(cache);
        record->words[17] = avi_cache_GetPropFilesValid(cache);
    }
    return 0;
}

uint32_t avi_edit_GetCategoryContentCount(avi_AVIndexEditor* editor, uint32_t category, uint32_t* count) {
    uint32_t r = avi_edit_enter(editor, kAviEditGetCategoryContentCount);
    if (r != 0) return r;
    if (count != nullptr) *count = 0;
    if ((r = avi_edit_gate(editor, kAviEditGetCategoryContentCount)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    if (count == nullptr) return avi_edit_Fail(editor, kAviEditGetCategoryContentCount, AVI_ERR_RANGE, __LINE__);
    *count = avi_edit_cached(editor, avi_cache_GetContentNum, category);
    return 0;
}

// No check of the category: one past 5 counts nothing.
uint32_t avi_edit_GetContentCount(avi_AVIndexEditor* editor, uint32_t category, uint32_t* count) {
    uint32_t r = avi_edit_enter(editor, kAviEditGetContentCount);
    if (r != 0) return r;
    if (count != nullptr) *count = 0;
    if ((r = avi_edit_gate(editor, kAviEditGetContentCount)) != 0) return r;
    if ((r = avi_edit_open_index(editor)) != 0) return r;
    if (count == nullptr) return avi_edit_Fail(editor, kAviEditGetContentCount, AVI_ERR_RANGE, __LINE__);
    *count = avi_edit_cached(editor, avi_cache_GetContentNum, category);
    return 0;
}

// The number must name a date (a play list) of the category; its count is the editor's
// own count of that date.
uint32_t avi_edit_GetDateContentsCount(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                       uint32_t dateNumber, uint32_t* count) {
    uint32_t r = avi_edit_enter(editor, kAviEditGetDateContentsCount);
    if (r != 0) return r;
    if (count != nullptr) *count = 0;
    if ((r = avi_edit_gate(editor, kAviEditGetDateContentsCount)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    if (listKind > 1 || (listKind == 1 && avi_edit_IsPlayListKind(category) == 0) || count == nullptr)
        return avi_edit_Fail(editor, kAviEditGetDateContentsCount, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_edit_open_index(editor)) != 0) return r;
    const uint32_t dates = listKind == 0 ? avi_edit_cached(editor, avi_cache_GetDateNum, category)
                                         : avi_edit_cached(editor, avi_cache_GetPlaylistNum, category);
    if (dateNumber == 0 || dateNumber > dates)
        return avi_edit_Fail(editor, kAviEditGetDateContentsCount, AVI_ERR_RANGE, __LINE__);
    return avi_edit_CountDateContents(editor, category, listKind, dateNumber, count);
}

// The content at a position; the editor's resolution checks the position and logs it.
uint32_t avi_edit_GetContentEntryId(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                    const avi_ContentPosition* position, qmf_AviEntryId* entry) {
    uint32_t r = avi_edit_enter(editor, kAviEditGetContentEntryId);
    if (r != 0) return r;
    if (entry != nullptr) *entry = 0;
    if ((r = avi_edit_gate(editor, kAviEditGetContentEntryId)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    if (listKind > 1 || position == nullptr || entry == nullptr)
        return avi_edit_Fail(editor, kAviEditGetContentEntryId, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_edit_open_index(editor)) != 0) return r;
    uint32_t contents = 0;
    return avi_edit_RegisterEntry(editor, category, listKind, position, entry, &contents);
}

// The date folders of the category in batches of at most 1024 ids, the contents of each
// added up (wrapping at 32 bits); errors are returned unlogged.
uint32_t avi_edit_GetCategoryContentTotal(avi_AVIndexEditor* editor, uint32_t category, uint32_t* total) {
    uint32_t r = avi_edit_enter(editor, kAviEditGetCategoryContentTotal);
    if (r != 0) return r;
    if (total != nullptr) *total = 0;
    if ((r = avi_edit_gate(editor, kAviEditGetCategoryContentTotal)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    if (total == nullptr) return AVI_ERR_RANGE;
    if ((r = avi_edit_open_index(editor)) != 0) return r;
    CS_AviAcsr* owner = avi_edit_GetOwner(editor);
    avi_EntryCache* cache = avi_edit_GetEntryCache(editor);
    const qmf_AviEntryId folder = cache != nullptr ? avi_cache_GetCategoryFolder(cache, category) : 0;
    uint32_t dates = 0;
    if ((r = avi_sdk_GetFolderEntryCount(owner, folder, &dates)) != 0) return r;
    uint32_t ids[kAviEditIdBatch];
    uint32_t sum = 0;
    for (uint32_t start = 0; start < dates; start += kAviEditIdBatch) {
        const uint32_t n = dates - start < kAviEditIdBatch ? dates - start : kAviEditIdBatch;
        if ((r = avi_sdk_GetFolderEntryList(owner, folder, start, n, ids)) != 0) return r;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t contents = 0;
            if ((r = avi_edit_CountFolderContents(editor, category, ids[i], &contents)) != 0) return r;
            sum += contents;
        }
    }
    *total = sum;
    return 0;
}

// Only M2PS contents have member files; the category is checked before the index is read.
uint32_t avi_edit_HasMemberFiles(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                 const avi_ContentPosition* position, uint8_t* flag, uint32_t* count) {
    uint32_t r = avi_edit_enter(editor, kAviEditHasMemberFiles);
    if (r != 0) return r;
    if (flag != nullptr) *flag = 0;
    if (count != nullptr) *count = 0;
    if ((r = avi_edit_gate(editor, kAviEditHasMemberFiles)) != 0) return r;
    if (avi_edit_IsKindOne(category) == 0 || listKind > 1 || position == nullptr || flag == nullptr ||
        count == nullptr)
        return avi_edit_Fail(editor, kAviEditHasMemberFiles, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_edit_open_index(editor)) != 0) return r;
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    if ((r = avi_edit_RegisterEntry(editor, 1, listKind, position, &content, &contents)) != 0) return r;
    uint32_t members = 0;
    if ((r = avi_sdk_GetChildEntryCount(avi_edit_GetOwner(editor), content, &members)) != 0)
        return avi_edit_Fail(editor, kAviEditHasMemberFiles, r, __LINE__);
    *count = members;
    *flag = members != 0 ? 1 : 0;
    return 0;
}

uint32_t avi_edit_IsForeignOwner(avi_AVIndexEditor* editor, uint8_t* flag) {
    uint32_t r = avi_edit_enter(editor, kAviEditIsForeignOwner);
    if (r != 0) return r;
    if (flag != nullptr) *flag = 0;
    if ((r = avi_edit_gate(editor, kAviEditIsForeignOwner)) != 0) return r;
    if (flag == nullptr) return avi_edit_Fail(editor, kAviEditIsForeignOwner, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_edit_open_index(editor)) != 0) return r;
    uint16_t word = 0;
    if ((r = avi_sdk_GetHeaderWord2(avi_edit_GetOwner(editor), &word)) != 0) return r;
    CS_AviSetDef* setDef = avi_edit_GetSetDef(editor);
    if (setDef == nullptr) return avi_edit_Fail(editor, kAviEditIsForeignOwner, AVI_ERR_NULL_HANDLE, __LINE__);
    *flag = word == static_cast<uint16_t>(setDef->GetOwnerId()) ? 0 : 1;
    return 0;
}

// The last movie file's name and the index date, with time zone 0.
uint32_t avi_edit_GetLastMovieFileInfo(avi_AVIndexEditor* editor, char name[16], avi_DateTime* dateTime) {
    uint32_t r = avi_edit_enter(editor, kAviEditGetLastMovieFileInfo);
    if (r != 0) return r;
    if (name != nullptr) for (uint32_t i = 0; i < 16; ++i) name[i] = 0;
    if (dateTime != nullptr) *dateTime = avi_DateTime{};
    if ((r = avi_edit_gate(editor, kAviEditGetLastMovieFileInfo)) != 0) return r;
    if (name == nullptr || dateTime == nullptr)
        return avi_edit_Fail(editor, kAviEditGetLastMovieFileInfo, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_edit_open_index(editor)) != 0) return r;
    return avi_man_GetLastMovieFileInfo(avi_edit_GetOwner(editor), avi_edit_GetLog(editor), name, dateTime);
}

// For the owner, without the editor: whether the file exists, its size and its two times
// (with time zone 0).
uint32_t avi_edit_CheckFileExists(CS_AviAcsr* owner, const char* path, uint8_t* exists, avi_DateTime* dateTimeA,
                                  avi_DateTime* dateTimeB, uint64_t* size) {
    CS_AviLog::LogFuncCallDefault(kAviEditModule, kAviEditCheckFileExists);
    uint8_t found = 0, ro = 0, sys = 0, hidden = 0;
    uint32_t kind = 0, high = 0, low = 0;
    avi_WideDateTime a{}, b{};
    uint32_t r = avi_io_IsExistFile(owner, path, &found, &kind, &high, &low, &a, &b, &ro, &sys, &hidden);
    if (exists != nullptr) *exists = found;
    if (size != nullptr) *size = uint64_t(high) << 32 | low;
    auto narrow = [](const avi_WideDateTime& w, avi_DateTime* out) {
        if (out == nullptr) return;
        *out = {};
        out->year = w.year;
        out->month = static_cast<uint8_t>(w.month);
        out->day = static_cast<uint8_t>(w.day);
        out->hour = static_cast<uint8_t>(w.hour);
        out->minute = static_cast<uint8_t>(w.minute);
        out->second = static_cast<uint8_t>(w.second);
    };
    if (found != 0) {
        narrow(a, dateTimeA);
        narrow(b, dateTimeB);
    }
    return r;
}
