// The find view: file and folder searches over the accessor's file interface, with their
// trace and error lines on the AV-index debug monitor.
#include "avindex/lib/avi_fs.h"

#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/lib/avi_lib.h"

namespace {

// The process's two searches: one over files, one over folders.
CS_AviFindInfo s_fileSearch;
CS_AviFindInfo s_folderSearch;

bool avi_fs_traced() { return (AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0; }
bool avi_fs_errors() { return (AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0; }

void avi_fs_text(const char* function, const char* text) {
    if (avi_fs_traced()) AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[qmf_avi_Fsys_Set][%s]:%s\n", function, text);
}

void avi_fs_value(const char* function, const char* item, unsigned long value) {
    if (avi_fs_traced())
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[qmf_avi_Fsys_Set][%s]:%s = 0x%lX\n", function, item, value);
}

void avi_fs_error(const char* function, const char* item, unsigned long value) {
    if (avi_fs_errors())
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[qmf_avi_Fsys_Set][%s]:Error:%s = 0x%lX\n", function, item,
                         value);
}

unsigned long avi_fs_address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// A handle is the address of one of the two records; any other ends the call with 6.
CS_AviFindInfo* avi_fs_search_of(qmf_AviFs_FindHandle handle) {
    if (handle == &s_fileSearch) return &s_fileSearch;
    if (handle == &s_folderSearch) return &s_folderSearch;
    return nullptr;
}

bool avi_fs_end_of_search(uint32_t r) { return r == INT_ERCD_NO_MORE_FILES || r == CS_AVI_FILE_ERR_NO_ENTRY; }

// The name, cut to 255 characters and terminated.
void avi_fs_copy_name(char* to, const char* from) {
    std::strncpy(to, from, kQmfAviFsNameSize);
    to[kQmfAviFsNameSize - 1] = '\0';
}

// Seconds since 1972 of a found date-time; before 1972 or past 32 bits: 0.
uint32_t avi_fs_seconds(const CS_AviDateTime& when, uint32_t* out) {
    qmf_AviDateTime date{when.year, when.month, when.day, when.hour, when.minute, when.second};
    int32_t flag = 0;
    uint32_t seconds = 0;
    uint32_t r = qmf_avi_DateToSeconds(&date, &flag, &seconds);
    if (r != 0) return r;
    *out = flag == 0 ? seconds : 0;
    return 0;
}

// Steps the search on from the result of a find-first or find-next until an entry of the
// kind is in the record. 0 with *found 1 at such an entry, 0 with *found 0 at the end,
// 2 for a file-interface failure.
uint32_t avi_fs_seek_kind(const char* function, uint32_t r, CS_AviFindInfo* search, uint32_t kind, bool* found) {
    *found = false;
    for (;;) {
        if (avi_fs_end_of_search(r)) {
            avi_fs_value(function, "Line", 1);
            return 0;
        }
        if (r != 0) {
            qmf_avi_PushAviIOError(nullptr, r);
            avi_fs_error(function, "Line", 2);
            return QMF_AVI_ERR_IO;
        }
        if (search->kind == kind) {
            *found = true;
            return 0;
        }
        r = CS_AviFileIf::FindNext(search);
    }
}

// Fills the file record from the search's entry; the conversion's failure ends it.
uint32_t avi_fs_fill_file(const char* function, const CS_AviFindInfo* search, qmf_AviFs_FileInfo* info) {
    avi_fs_copy_name(info->fileName, search->name);
    uint32_t r = avi_fs_seconds(search->dateTime[kCsAviCreated], &info->fileCreTime);
    if (r == 0) r = avi_fs_seconds(search->dateTime[kCsAviModified], &info->fileModTime);
    if (r != 0) {
        avi_fs_error(function, "ConvertTimeFromStructToUInt32WithCheck()", r);
        return r;
    }
    info->fileSizeHi = static_cast<uint32_t>(search->size >> 32);
    info->fileSizeLow = static_cast<uint32_t>(search->size);
    return 0;
}

void avi_fs_trace_file(const char* function, uint32_t isFound, const qmf_AviFs_FileInfo* info) {
    avi_fs_value(function, "*p_isFound", isFound);
    avi_fs_text(function, info->fileName);
    avi_fs_value(function, "p_fileInfo->fileCreTime", info->fileCreTime);
    avi_fs_value(function, "p_fileInfo->fileModTime", info->fileModTime);
    avi_fs_value(function, "p_fileInfo->fileSizeHi ", info->fileSizeHi);
    avi_fs_value(function, "p_fileInfo->fileSizeLow", info->fileSizeLow);
}

// The file search from a find result on: the record and *isFound, and the handle (when
// asked for) on success.
uint32_t avi_fs_file_step(const char* function, uint32_t r, uint32_t* isFound, qmf_AviFs_FileInfo* info,
                          qmf_AviFs_FindHandle* handle, CS_AviFindInfo* search) {
    bool found = false;
    r = avi_fs_seek_kind(function, r, search, CS_AVI_ENTRY_FILE, &found);
    if (r != 0) return r;
    if (!found) {
        std::memset(info, 0, sizeof *info);
        if (handle != nullptr) *handle = nullptr;
        return 0;
    }
    r = avi_fs_fill_file(function, search, info);
    if (r != 0) return r;
    *isFound = 1;
    if (handle != nullptr) *handle = search;
    avi_fs_trace_file(function, *isFound, info);
    if (handle != nullptr) avi_fs_value(function, "*p_findHndl", avi_fs_address(*handle));
    return 0;
}

uint32_t avi_fs_folder_step(const char* function, uint32_t r, uint32_t* isFound, char* name,
                            qmf_AviFs_FindHandle* handle, CS_AviFindInfo* search) {
    bool found = false;
    r = avi_fs_seek_kind(function, r, search, CS_AVI_ENTRY_FOLDER, &found);
    if (r != 0) return r;
    if (!found) {
        name[0] = '\0';
        if (handle != nullptr) *handle = nullptr;
        return 0;
    }
    avi_fs_copy_name(name, search->name);
    *isFound = 1;
    if (handle != nullptr) *handle = search;
    avi_fs_value(function, "*p_isFound", *isFound);
    avi_fs_text(function, name);
    if (handle != nullptr) avi_fs_value(function, "*p_findHndl", avi_fs_address(*handle));
    return 0;
}

}  // namespace

uint32_t qmf_AviFs_FindFirstFile(const char* searchPath, uint32_t* isFound, qmf_AviFs_FileInfo* fileInfo,
                                 qmf_AviFs_FindHandle* findHandle) {
    const char* function = "qmf_AviFs_FindFirstFile";
    if (fileInfo == nullptr || isFound == nullptr || findHandle == nullptr || searchPath == nullptr) {
        avi_fs_error(function, "Line", 10);
        return QMF_AVI_ERR_BAD_ARGUMENT;
    }
    avi_fs_text(function, searchPath);
    *isFound = 0;
    uint32_t r = CS_AviFileIf::FindFirst(searchPath, &s_fileSearch);
    return avi_fs_file_step(function, r, isFound, fileInfo, findHandle, &s_fileSearch);
}

uint32_t qmf_AviFs_FindNextFile(qmf_AviFs_FindHandle findHandle, uint32_t* isFound, qmf_AviFs_FileInfo* fileInfo) {
    const char* function = "qmf_AviFs_FindNextFile";
    if (fileInfo == nullptr || isFound == nullptr) {
        avi_fs_error(function, "Line", 20);
        return QMF_AVI_ERR_BAD_ARGUMENT;
    }
    avi_fs_value(function, "findHndl", avi_fs_address(findHandle));
    *isFound = 0;
    CS_AviFindInfo* search = avi_fs_search_of(findHandle);
    if (search == nullptr) {
        avi_fs_error(function, "Line", 21);
        return QMF_AVI_ERR_BAD_ARGUMENT;
    }
    uint32_t r = CS_AviFileIf::FindNext(search);
    return avi_fs_file_step(function, r, isFound, fileInfo, nullptr, search);
}

uint32_t qmf_AviFs_FindFirstDirectory(const char* searchPath, uint32_t* isFound, char* name,
                                      qmf_AviFs_FindHandle* findHandle) {
    const char* function = "qmf_AviFs_FindFirstDirectory";
    if (name == nullptr || isFound == nullptr || findHandle == nullptr || searchPath == nullptr) {
        avi_fs_error(function, "Line", 30);
        return QMF_AVI_ERR_BAD_ARGUMENT;
    }
    avi_fs_text(function, searchPath);
    *isFound = 0;
    uint32_t r = CS_AviFileIf::FindFirst(searchPath, &s_folderSearch);
    return avi_fs_folder_step(function, r, isFound, name, findHandle, &s_folderSearch);
}

uint32_t qmf_AviFs_FindNextDirectory(qmf_AviFs_FindHandle findHandle, uint32_t* isFound, char* name) {
    const char* function = "qmf_AviFs_FindNextDirectory";
    if (name == nullptr || isFound == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    avi_fs_value(function, "findHndl", avi_fs_address(findHandle));
    *isFound = 0;
    CS_AviFindInfo* search = avi_fs_search_of(findHandle);
    if (search == nullptr) {
        avi_fs_error(function, "Line", 41);
        return QMF_AVI_ERR_BAD_ARGUMENT;
    }
    uint32_t r = CS_AviFileIf::FindNext(search);
    return avi_fs_folder_step(function, r, isFound, name, nullptr, search);
}

uint32_t qmf_AviFs_FindClose(qmf_AviFs_FindHandle findHandle) {
    (void)findHandle;
    avi_fs_value("qmf_AviFs_FindClose", "Line", 50);
    return 0;
}
