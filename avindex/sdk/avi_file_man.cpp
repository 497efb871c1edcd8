// The file manager of a medium's AV index files: the root folder, "AVF_INFO" and in it the
// original property file, its backup and the thumbnail picture file, with their paths
// composed once; and the small status object that says whether the index is usable.
//
// Only the original property file has an access cache: one 512 KiB write-back buffer over
// every offset of the file, owned by the manager and hung in the file's handle record.
#include <cstdio>
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/sdk/avi_sdk.h"

// Owns the five file objects, the cache and its own block, all released by
// avi_man_DeleteAviFileManager. The medium info, the file state and the log are borrowed: they are
// not freed here and must outlive the manager.
struct avi_AviFileManager {
    avi_MediumInfo* mediumInfo;
    // Read when the current property file is opened, to choose between the original and the
    // backup.
    CS_AviFileState* pFileState;
    avi_FileObject* rootDir;
    avi_FileObject* appRootDir;
    avi_FileObject* origPropFile;
    avi_FileObject* bkupPropFile;
    avi_FileObject* thumPictFile;
    FileAccCache* origPropCache;  // the original's access cache; the file's record holds it too
    // Scratch space for composing paths, reused for one after another, so it holds just the last
    // one. Its 100 bytes are the path limit of 99 characters plus the terminator.
    char work[100];
    CS_AviLog* log;
};

// The restore field has a meaning only while status is AVI_STATUS_NEED_RESTORE. In other states it
// may hold a leftover value, and the query and the dump ignore it.
struct avi_AviStatus {
    uint32_t status;
    uint32_t restore;
};

namespace {

constexpr uint32_t kAviManModule = 8;
// Function numbers written to the call log next to the module number. They are spelled out, gaps
// included, so that adding an entry does not renumber the others.
enum : uint32_t {
    kManNewStatus = 112,
    kManDeleteStatus = 113,
    kManSetStatus = 115,
    kManIsStatus = 116,
    kManIsNeedRestore = 117,
    kManGetStatus = 118,
    kManDumpStatus = 119,
    kManNew = 121,
    kManDelete = 122,
    kManInit = 123,
    kManGetOrigPropFile = 124,
    kManGetBkupPropFile = 125,
    kManGetRootPath = 126,
    kManGetAviInfoPath = 127,
    kManGetOrigPropPath = 128,
    kManGetBkupPropPath = 129,
    kManGetThumPictPath = 130,
    kManCheckAviFiles = 131,
    kManGetOrigPropFileInfo = 132,
    kManGetBkupPropFileInfo = 133,
    kManGetThumPictFileInfo = 134,
    kManCheckAviInfoDir = 135,
    kManGetModTimes = 136,
    kManSetHidden = 137,
    kManSetReadOnly = 138,
    kManClearReadOnly = 139,
    kManOpenCurPropFile = 140,
    kManOpenOrigPropFile = 141,
    kManOpenBkupPropFile = 142,
    kManOpenThumPictFile = 143,
    kManCloseAviFiles = 144,
    kManCloseOrigPropFile = 145,
    kManCloseBkupPropFile = 146,
    kManCloseThumPictFile = 147,
    kManGetOrigPropHandle = 149,
    kManGetBkupPropHandle = 150,
    kManGetThumPictHandle = 151,
    kManCreateOrigPropFile = 152,
    kManCreateBkupPropFile = 153,
    kManCreateThumPictFile = 154,
    kManCreateAviInfoDir = 155,
    kManDeleteAviFiles = 156,
    kManDump = 158,
};
// One less than the size of the manager's work buffer. The two have to change together, or
// man_append could write past the end.
constexpr uint32_t kManPathLimit = 99;
constexpr uint32_t kManCacheSize = 0x80000;  // the original's write-back buffer
constexpr const char* kAviInfoFolder = "AVF_INFO";

// Accepts a missing manager or log, so callers can report a call without checking for a log first.
void man_call(const avi_AviFileManager* manager, uint32_t function) {
    if (manager != nullptr && manager->log != nullptr) manager->log->LogFuncCall(kAviManModule, function);
}

void man_error(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) == 0) return;
    AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[avi_avi_man][%s]:Error:%s\\n", function, text);
}

// Names the step that failed and its code, so a failed creation can be traced to one of its many
// steps from the monitor output alone.
void man_step_error(const char* function, const char* step, uint32_t code) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) == 0) return;
    AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[avi_avi_man][%s]:Error:%s = 0x%lX\\n", function, step,
                     static_cast<unsigned long>(code));
}

// Does not look at the monitor level itself. The caller tests kLevelValues once around a whole
// group of values.
void man_value(const char* function, const char* label, unsigned long value) {
    AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_avi_man][%s]:%s = 0x%lX\\n", function, label, value);
}

// For display only: where unsigned long has 32 bits, the upper half of a 64-bit address is lost.
unsigned long man_address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// Appends as much of the text as fits within the path limit.
void man_append(char* path, const char* text) {
    // The path must already be terminated, since appending starts at its end. With 97 characters
    // in place, "AVF_INFO" adds just "AV". strncat writes its terminator beyond the count, which
    // is the hundredth byte of the buffer. A null text adds nothing.
    size_t used = std::strlen(path);
    if (text == nullptr || used >= kManPathLimit) return;
    std::strncat(path, text, kManPathLimit - used);
}

// A file object of the manager's medium at the path composed in the work buffer.
uint32_t man_new_file(CS_AviAcsr* lib, avi_AviFileManager* manager, avi_FileObject** file, const char* newStep,
                      const char* pathStep) {
    // Takes the path from manager->work, so the caller has to compose it right before the call.
    // The object goes straight into the manager's own slot, which lets the clean-up find it if a
    // later step fails.
    uint32_t r = avi_file_NewFileManager(lib, manager->mediumInfo, manager->log, file);
    if (r != 0) {
        man_step_error("avi_man_NewAviFileManager", newStep, r);
        return r;
    }
    r = avi_file_SetFilePath(*file, manager->work);
    if (r != 0) man_step_error("avi_man_NewAviFileManager", pathStep, r);
    return r;
}

// Keeps the earliest failure of a sequence that runs on regardless: man_first(0, 5) gives 5, and
// man_first(5, 7) still gives 5.
uint32_t man_first(uint32_t first, uint32_t r) { return first != 0 ? first : r; }

// Shared body of the path getters. The member pointer selects the file object, so it is read only
// after the manager has been checked. Null means that there is no manager or no such object.
const char* man_path(avi_AviFileManager* manager, avi_FileObject* avi_AviFileManager::*file, uint32_t function) {
    if (manager == nullptr) return nullptr;
    man_call(manager, function);
    avi_FileObject* f = manager->*file;
    return f != nullptr ? avi_file_GetPath(f) : nullptr;
}

uint32_t man_file_info(CS_AviAcsr* lib, avi_AviFileManager* manager, avi_FileObject* avi_AviFileManager::*file,
                       uint32_t function, uint32_t* exists, uint64_t* size, avi_WideDateTime* date1,
                       avi_WideDateTime* date2) {
    // The results are zeroed before any check, so a refused or failing call leaves "absent, size
    // 0" and not the caller's old values. The dates are handed on as they are and get no such
    // reset here.
    if (exists != nullptr) *exists = 0;
    if (size != nullptr) *size = 0;
    if (manager == nullptr || manager->*file == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, function);
    uint32_t found = 0, high = 0, low = 0;
    uint32_t r = avi_file_GetFileInfo(lib, manager->*file, &found, &high, &low, date1, date2);
    if (r != 0) return r;
    if (exists != nullptr) *exists = found;
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 0x100000002.
    if (size != nullptr) *size = (uint64_t{high} << 32) | low;
    return 0;
}

// Shared body of the open calls. The original's cache is hung back just before opening, and only
// while the file is closed; the record of an open file is left alone. Without this step the
// original would be opened with no cache after a change of the medium's state.
uint32_t man_open(CS_AviAcsr* lib, avi_AviFileManager* manager, avi_FileObject* file, uint32_t function,
                  uint32_t forWrite) {
    if (manager == nullptr || file == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, function);
    // a change of the medium's state detaches the cache from the record: hang it back
    if (file == manager->origPropFile && manager->origPropCache != nullptr && avi_file_IsOpen(file) == 0)
        avi_file_GetHandle(file)->accessCache = manager->origPropCache;
    return forWrite != 0 ? avi_file_OpenWritable(lib, file) : avi_file_Open(lib, file);
}

uint32_t man_close(avi_AviFileManager* manager, avi_FileObject* file, uint32_t function) {
    if (manager == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, function);
    // Closing a file that is missing or not open counts as success, so callers can close without
    // tracking what they opened.
    if (file == nullptr || avi_file_IsOpen(file) == 0) return 0;
    return avi_file_Close(file);
}

uint32_t man_create(CS_AviAcsr* lib, avi_AviFileManager* manager, avi_FileObject* file, uint32_t function,
                    uint32_t length, uint32_t highWord) {
    if (manager == nullptr || file == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, function);
    // The files are at most 32 bits long: a high word alone gives an empty file, not one
    // of 4 GiB less one byte.
    (void)highWord;
    return avi_file_Create(lib, file, length, 0);
}

// Sets or clears one attribute on each of the files that exist and lack (set) or carry
// (clear) it; every file is tried and the first error returned.
uint32_t man_attributes(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t function, uint32_t attribute,
                        bool set, bool withFolder) {
    if (manager == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, function);
    // The folder's slot stays null when it is not wanted, and the loop passes over null entries.
    avi_FileObject* files[4] = {manager->origPropFile, manager->bkupPropFile, manager->thumPictFile,
                                withFolder ? manager->appRootDir : nullptr};
    uint32_t first = 0;
    // Reports success, not an error, on a medium that cannot be written, and does so before any
    // file is looked at.
    if (avi_medium_IsNotWritable(manager->mediumInfo) != 0) return 0;  // nothing is changed there
    for (avi_FileObject* f : files) {
        if (f == nullptr) continue;
        // The attribute questions below are given nothing but the file object, so its information
        // is brought up to date first.
        uint32_t r = avi_file_RefreshInfo(lib, f);
        if (r != 0) {
            first = man_first(first, r);
            continue;
        }
        // Any attribute other than hidden is treated as read-only, so a third kind would need its
        // own pair of questions here.
        bool hidden = attribute == QMF_AVI_ATTR_HIDDEN;
        bool has = hidden ? avi_file_IsHidden(f) != 0 : avi_file_IsReadOnly(f) != 0;
        // Both the question and its opposite are asked because a single "no" could also mean that
        // the file does not exist. An absent file answers no to both.
        bool lacks = hidden ? avi_file_IsNotHidden(f) != 0 : avi_file_IsNotReadOnly(f) != 0;
        if (!has && !lacks) continue;  // absent
        if (has == set) continue;
        // The last two arguments are the bits to set and the bits to clear. Clearing read-only
        // therefore passes 0 and then the attribute.
        r = set ? avi_file_SetAttribute(lib, f, attribute, 0) : avi_file_SetAttribute(lib, f, 0, attribute);
        first = man_first(first, r);
    }
    return first;
}

void man_print(const char* text) { CS_AviMon::PrintMsg(text, 0, 1); }

void man_print_path(const char* label, avi_FileObject* file) {
    // Room for the longest label, 20 characters, with a path of 99, the line break and the
    // terminator: 121 bytes in all. Anything longer would be cut by snprintf, not overrun.
    char line[160];
    std::snprintf(line, sizeof line, "%s%s\n", label, file != nullptr ? avi_file_GetPath(file) : "");
    man_print(line);
}

// A missing file object is printed as closed, the same as one that exists but is not open.
void man_print_open(const char* label, avi_FileObject* file) {
    char line[80];
    std::snprintf(line, sizeof line, "%s%s", label, file != nullptr && avi_file_IsOpen(file) != 0 ? "open\n" : "close\n");
    man_print(line);
}

}  // namespace

// Overwrites the block without releasing anything, so it is meant for fresh memory and would leak
// the objects of a manager in use. The null pointers it leaves are what later tells the clean-up
// which objects were made.
uint32_t avi_man_InitAviFileManager(avi_AviFileManager* manager, avi_MediumInfo* mediumInfo,
                                    CS_AviFileState* pFileState, CS_AviLog* log) {
    if (manager == nullptr) return AVI_ERR_INTERNAL;
    std::memset(manager, 0, sizeof *manager);
    manager->mediumInfo = mediumInfo;
    manager->pFileState = pFileState;
    manager->log = log;
    man_call(manager, kManInit);
    return 0;
}

// Builds the manager in a chain of steps, each run only while r is 0, so the first failure skips
// the rest and reaches the single clean-up at the end. The order matters: the cache can be
// attached only once the original's file object exists. No file is opened or created on the medium
// here; only objects and paths are prepared.
uint32_t avi_man_NewAviFileManager(CS_AviAcsr* lib, avi_MediumInfo* mediumInfo, CS_AviFileState* pFileState,
                                   CS_AviLog* log, const char* prefix, char separator, const char* origPropFileName,
                                   const char* bkupPropFileName, const char* thumPictFileName,
                                   avi_AviFileManager** pAviFileMan) {
    static const char kFn[] = "avi_man_NewAviFileManager";
    // Logged through the parameter, as there is no manager yet to take the log from.
    if (log != nullptr) log->LogFuncCall(kAviManModule, kManNew);
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0) {
        man_value(kFn, "mediumInfo      ", man_address(mediumInfo));
        man_value(kFn, "pFileState      ", man_address(pFileState));
        man_value(kFn, "prefix          ", man_address(prefix));
        man_value(kFn, "separator       ", static_cast<unsigned char>(separator));
        man_value(kFn, "origPropFileName", man_address(origPropFileName));
        man_value(kFn, "bkupPropFileName", man_address(bkupPropFileName));
        man_value(kFn, "thumPictFileName", man_address(thumPictFileName));
        man_value(kFn, "pAviFileMan     ", man_address(pAviFileMan));
    }
    if (pAviFileMan == nullptr) {
        man_error(kFn, "pAviFileMan == NULL");
        return AVI_ERR_INTERNAL;
    }
    *pAviFileMan = nullptr;
    // The caller's pointer is already null at this point and is set again only after the last
    // step, so each failure from here on leaves it null.
    if (mediumInfo == nullptr || pFileState == nullptr) {
        man_error(kFn, "(mediumInfo == NULL) || (pFileState == NULL)");
        return AVI_ERR_INTERNAL;
    }
    // The separator is turned into a string so that man_append can take it. A zero separator
    // becomes an empty string and adds nothing.
    const char sep[2] = {separator, '\0'};
    void* block = nullptr;
    uint32_t r = avi_lib_Malloc(lib, sizeof(avi_AviFileManager), &block);
    if (r != 0) {
        man_step_error(kFn, "avi_lib_Malloc", r);
        return r;
    }
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_avi_man][%s]:%s\\n", kFn, "avi_lib_Malloc(aviFileMan)");
    auto* manager = static_cast<avi_AviFileManager*>(block);
    // Has to come before the first step that can fail: the memory's contents are unknown, and the
    // clean-up decides by null pointers what to release.
    avi_man_InitAviFileManager(manager, mediumInfo, pFileState, log);

    // With prefix "/mnt/m" and separator '/', a null name gives "/mnt/m/", the folder name gives
    // "/mnt/m/AVF_INFO", and "X.BIN" gives "/mnt/m/AVF_INFO/X.BIN". The buffer is cleared each
    // time because appending starts at the end of whatever text is there.
    auto compose = [&](const char* name) {
        std::memset(manager->work, 0, sizeof manager->work);
        man_append(manager->work, prefix);
        man_append(manager->work, sep);
        if (name == nullptr) return;
        man_append(manager->work, kAviInfoFolder);
        // Compares addresses, not text. This works because the folder step passes kAviInfoFolder
        // itself; an equal string from elsewhere would be taken for a file name inside the folder.
        if (name == kAviInfoFolder) return;
        man_append(manager->work, sep);
        man_append(manager->work, name);
    };
    // The root path is kept whole: one of 100 characters or more is refused, not cut.
    r = avi_file_NewFileManager(lib, manager->mediumInfo, manager->log, &manager->rootDir);
    if (r != 0) {
        man_step_error(kFn, "avi_file_NewFileManager[rootDir]", r);
    } else if ((prefix != nullptr ? std::strlen(prefix) : 0) + 1 > kManPathLimit) {
        // The length counts the separator too: a prefix of 98 characters makes 99 and passes, one
        // of 99 makes 100 and ends here. The error is set by hand, since no call has failed.
        r = AVI_ERR_INTERNAL;
        man_step_error(kFn, "avi_file_SetFilePath[rootDir]", r);
    } else {
        compose(nullptr);
        r = avi_file_SetFilePath(manager->rootDir, manager->work);
        if (r != 0) man_step_error(kFn, "avi_file_SetFilePath[rootDir]", r);
    }
    if (r == 0) {
        compose(kAviInfoFolder);
        r = man_new_file(lib, manager, &manager->appRootDir, "avi_file_NewFileManager[appRootDir]",
                         "avi_file_SetFilePath[appRootDir]");
    }
    if (r == 0) {
        compose(origPropFileName);
        r = man_new_file(lib, manager, &manager->origPropFile, "avi_file_NewFileManager[origPropFile]",
                         "avi_file_SetFilePath[origPropFile]");
    }
    if (r == 0) {
        r = avi_cache_New(lib, kManCacheSize, 1, manager->log, &manager->origPropCache);
        if (r != 0) {
            // Makes sure that the clean-up does not try to delete a cache whose creation failed.
            manager->origPropCache = nullptr;
            man_step_error(kFn, "avi_cache_New[origPropFile]", r);
        }
    }
    if (r == 0) {
        // A single buffer covers offsets 0 up to the largest 64-bit value, so there is no part of
        // the file that the cache leaves out.
        FileAccBufParam buffer{};
        buffer.startOffset = 0;
        buffer.endOffset = ~uint64_t{0};
        buffer.bufferSize = kManCacheSize;
        FileAccCacheParam layout{1, &buffer};
        // The cache is hung in the file's record only once it is initialised. If this fails, the
        // manager still holds the cache, and the clean-up deletes it.
        r = avi_cache_Init(lib, manager->origPropCache, &layout);
        if (r != 0) man_step_error(kFn, "avi_cache_Init[origPropFile]", r);
        else avi_file_GetHandle(manager->origPropFile)->accessCache = manager->origPropCache;
    }
    if (r == 0) {
        compose(bkupPropFileName);
        r = man_new_file(lib, manager, &manager->bkupPropFile, "avi_file_NewFileManager[bkupPropFile]",
                         "avi_file_SetFilePath[bkupPropFile]");
    }
    if (r == 0) {
        compose(thumPictFileName);
        r = man_new_file(lib, manager, &manager->thumPictFile, "avi_file_NewFileManager[thumPictFile]",
                         "avi_file_SetFilePath[thumPictFile]");
    }
    // Everything made so far is released through the ordinary delete. Its own result is dropped,
    // so the caller learns of the step that failed and not of trouble while cleaning up.
    if (r != 0) {
        avi_man_DeleteAviFileManager(lib, &manager);
        return r;
    }
    *pAviFileMan = manager;
    return 0;
}

// Also serves half-built managers, so each slot may be empty. A failure does not stop the release:
// the rest is still freed, the caller's pointer is cleared, and the first error is returned. An
// already null manager is a success.
uint32_t avi_man_DeleteAviFileManager(CS_AviAcsr* lib, avi_AviFileManager** manager) {
    if (manager == nullptr) return AVI_ERR_INTERNAL;
    if (*manager == nullptr) return 0;
    avi_AviFileManager* m = *manager;
    man_call(m, kManDelete);
    uint32_t first = 0;
    // The reverse of the order in which they were made, with the root last.
    avi_FileObject** files[5] = {&m->thumPictFile, &m->bkupPropFile, &m->origPropFile, &m->appRootDir,
                                 &m->rootDir};
    for (avi_FileObject** f : files) {
        if (*f == nullptr) continue;
        // The file is closed while its cache is still attached, because the cache is write-back
        // and may hold data that has not reached the file. Detaching it first would cut off that
        // data.
        if (avi_file_IsOpen(*f) != 0) first = man_first(first, avi_file_Close(*f));
        // The cache is released together with the original's file object. That loses nothing,
        // since the cache is made only after that object exists.
        if (f == &m->origPropFile && m->origPropCache != nullptr) {
            // The record is cleared before the cache goes, so that the file object, which is
            // deleted a few lines on, does not point at freed memory in between.
            avi_file_GetHandle(*f)->accessCache = nullptr;
            first = man_first(first, avi_cache_Delete(lib, m->origPropCache));
            m->origPropCache = nullptr;
        }
        first = man_first(first, avi_file_DeleteFileManager(lib, f));
    }
    // The block goes last, because the loop above still works on pointers stored inside it.
    first = man_first(first, avi_lib_Free(lib, m));
    *manager = nullptr;
    return first;
}

// The manager keeps ownership of the object, so the pointer is good only until the manager is
// deleted. The same holds for the backup's getter.
avi_FileObject* avi_man_GetOrigPropFile(avi_AviFileManager* manager) {
    if (manager == nullptr) return nullptr;
    man_call(manager, kManGetOrigPropFile);
    return manager->origPropFile;
}

avi_FileObject* avi_man_GetBkupPropFile(avi_AviFileManager* manager) {
    if (manager == nullptr) return nullptr;
    man_call(manager, kManGetBkupPropFile);
    return manager->bkupPropFile;
}

const char* avi_man_GetRootPath(avi_AviFileManager* manager) {
    return man_path(manager, &avi_AviFileManager::rootDir, kManGetRootPath);
}
const char* avi_man_GetAviInfoPath(avi_AviFileManager* manager) {
    return man_path(manager, &avi_AviFileManager::appRootDir, kManGetAviInfoPath);
}
const char* avi_man_GetOrigPropPath(avi_AviFileManager* manager) {
    return man_path(manager, &avi_AviFileManager::origPropFile, kManGetOrigPropPath);
}
const char* avi_man_GetBkupPropPath(avi_AviFileManager* manager) {
    return man_path(manager, &avi_AviFileManager::bkupPropFile, kManGetBkupPropPath);
}
const char* avi_man_GetThumPictPath(avi_AviFileManager* manager) {
    return man_path(manager, &avi_AviFileManager::thumPictFile, kManGetThumPictPath);
}

// Succeeds only if all three files exist as files. They are checked in the order original, backup,
// thumbnail, and the first problem ends the check, so one result says nothing about the files
// after it.
uint32_t avi_man_CheckAviFiles(CS_AviAcsr* lib, avi_AviFileManager* manager) {
    if (manager == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, kManCheckAviFiles);
    avi_FileObject* files[3] = {manager->origPropFile, manager->bkupPropFile, manager->thumPictFile};
    for (avi_FileObject* f : files) {
        uint32_t isFile = 0;
        uint32_t r = avi_file_RefreshInfo(lib, f);
        if (r == 0) r = avi_file_CheckFile(lib, f, &isFile);
        if (r != 0) return r;  // 4113 for a folder of the name
        // An absent file passes the check without an error but leaves isFile at 0. It is turned
        // into an error of its own here.
        if (isFile == 0) return AVI_ERR_NO_AVI_FILE;
    }
    return 0;
}

uint32_t avi_man_GetOrigPropFileInfo(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t* exists, uint64_t* size,
                                     avi_WideDateTime* date1, avi_WideDateTime* date2) {
    return man_file_info(lib, manager, &avi_AviFileManager::origPropFile, kManGetOrigPropFileInfo, exists, size,
                         date1, date2);
}
uint32_t avi_man_GetBkupPropFileInfo(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t* exists, uint64_t* size,
                                     avi_WideDateTime* date1, avi_WideDateTime* date2) {
    return man_file_info(lib, manager, &avi_AviFileManager::bkupPropFile, kManGetBkupPropFileInfo, exists, size,
                         date1, date2);
}
uint32_t avi_man_GetThumPictFileInfo(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t* exists, uint64_t* size,
                                     avi_WideDateTime* date1, avi_WideDateTime* date2) {
    return man_file_info(lib, manager, &avi_AviFileManager::thumPictFile, kManGetThumPictFileInfo, exists, size,
                         date1, date2);
}

// A missing folder is not an error: the call returns 0 with *exists at 0. Callers have to read
// both the result and the flag.
uint32_t avi_man_CheckAviInfoDir(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t* exists) {
    if (exists != nullptr) *exists = 0;
    if (manager == nullptr || exists == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, kManCheckAviInfoDir);
    uint32_t r = avi_file_RefreshInfo(lib, manager->appRootDir);
    if (r == 0) r = avi_file_CheckDirectory(lib, manager->appRootDir, exists);  // 4112 for a file of the name
    return r;
}

uint32_t avi_man_GetModTimes(CS_AviAcsr* lib, avi_AviFileManager* manager, avi_DateTime* orig, avi_DateTime* bkup,
                             avi_DateTime* thum) {
    if (manager == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, kManGetModTimes);
    avi_FileObject* files[3] = {manager->origPropFile, manager->bkupPropFile, manager->thumPictFile};
    avi_DateTime* out[3] = {orig, bkup, thum};
    for (int i = 0; i < 3; ++i) {
        // A null pointer means that the caller does not want this time, and the file is not even
        // queried.
        if (out[i] == nullptr) continue;
        *out[i] = avi_DateTime{};
        uint32_t r = avi_file_RefreshInfo(lib, files[i]);
        if (r == 0) r = avi_file_GetModificationTime(lib, files[i], out[i]);  // an absent file: zeros
        // The failing file's time is zeroed again in case it was partly written. Times fetched
        // before it stay valid, and those after it are left as the caller had them.
        if (r != 0) {
            *out[i] = avi_DateTime{};
            return r;
        }
    }
    return 0;
}

uint32_t avi_man_SetHidden(CS_AviAcsr* lib, avi_AviFileManager* manager) {
    return man_attributes(lib, manager, kManSetHidden, QMF_AVI_ATTR_HIDDEN, true, true);
}
uint32_t avi_man_SetReadOnly(CS_AviAcsr* lib, avi_AviFileManager* manager) {
    return man_attributes(lib, manager, kManSetReadOnly, QMF_AVI_ATTR_READ_ONLY, true, true);
}
// Leaves the folder out, unlike avi_man_SetReadOnly. After setting and then clearing, the files
// can be written again while the folder keeps its read-only attribute.
uint32_t avi_man_ClearReadOnly(CS_AviAcsr* lib, avi_AviFileManager* manager) {
    return man_attributes(lib, manager, kManClearReadOnly, QMF_AVI_ATTR_READ_ONLY, false, false);
}

uint32_t avi_man_OpenCurPropFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t forWrite) {
    if (manager == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, kManOpenCurPropFile);
    // Without a state object the state counts as unknown, which selects no file.
    uint32_t state = manager->pFileState != nullptr ? manager->pFileState->GetState() : CS_AviFileState::UNKNOWN;
    // The original is opened even when it is the one that needs restoring. The backup is used only
    // in the NEED_BACKUP_RESTORE state.
    if (state == CS_AviFileState::NORMAL || state == CS_AviFileState::NEED_ORIGINAL_RESTORE)
        return avi_man_SetOrigPropFileOpen(lib, manager, forWrite);
    if (state == CS_AviFileState::NEED_BACKUP_RESTORE) return avi_man_OpenBkupPropFile(lib, manager, forWrite);
    // Success here does not mean that a file is open, so a caller that goes on to read should
    // check that one is.
    return 0;  // the state selects no file
}

// Despite the name, it opens the original property file. The null test in the argument only keeps
// the member access valid; man_open then answers a missing manager with the internal error. The
// other open, close and create calls are built the same way.
uint32_t avi_man_SetOrigPropFileOpen(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t forWrite) {
    return man_open(lib, manager, manager != nullptr ? manager->origPropFile : nullptr, kManOpenOrigPropFile, forWrite);
}
uint32_t avi_man_OpenBkupPropFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t forWrite) {
    return man_open(lib, manager, manager != nullptr ? manager->bkupPropFile : nullptr, kManOpenBkupPropFile, forWrite);
}
uint32_t avi_man_OpenThumPictFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t forWrite) {
    return man_open(lib, manager, manager != nullptr ? manager->thumPictFile : nullptr, kManOpenThumPictFile, forWrite);
}

uint32_t avi_man_CloseOrigPropFile(avi_AviFileManager* manager) {
    return man_close(manager, manager != nullptr ? manager->origPropFile : nullptr, kManCloseOrigPropFile);
}
uint32_t avi_man_CloseBkupPropFile(avi_AviFileManager* manager) {
    return man_close(manager, manager != nullptr ? manager->bkupPropFile : nullptr, kManCloseBkupPropFile);
}
uint32_t avi_man_CloseThumPictFile(avi_AviFileManager* manager) {
    return man_close(manager, manager != nullptr ? manager->thumPictFile : nullptr, kManCloseThumPictFile);
}

// Tries all three files even if one fails to close, and returns the first error. Files that are
// not open count as closed, so it can be called in any state.
uint32_t avi_man_CloseAviFiles(avi_AviFileManager* manager) {
    if (manager == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, kManCloseAviFiles);
    uint32_t first = avi_man_CloseOrigPropFile(manager);
    first = man_first(first, avi_man_CloseBkupPropFile(manager));
    return man_first(first, avi_man_CloseThumPictFile(manager));
}

// The handle record belongs to the file object, and the original's also carries the pointer to the
// cache. A missing manager or file gives null, without an entry in the call log.
qmf_AviFile* avi_man_GetOrigPropHandle(avi_AviFileManager* manager) {
    if (manager == nullptr || manager->origPropFile == nullptr) return nullptr;
    man_call(manager, kManGetOrigPropHandle);
    return avi_file_GetHandle(manager->origPropFile);
}
qmf_AviFile* avi_man_GetBkupPropHandle(avi_AviFileManager* manager) {
    if (manager == nullptr || manager->bkupPropFile == nullptr) return nullptr;
    man_call(manager, kManGetBkupPropHandle);
    return avi_file_GetHandle(manager->bkupPropFile);
}
qmf_AviFile* avi_man_GetThumPictHandle(avi_AviFileManager* manager) {
    if (manager == nullptr || manager->thumPictFile == nullptr) return nullptr;
    man_call(manager, kManGetThumPictHandle);
    return avi_file_GetHandle(manager->thumPictFile);
}

// The high word is accepted but has no effect: length 0 with high word 1 creates an empty file.
// The same goes for the backup and the thumbnail.
uint32_t avi_man_CreateOrigPropFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t length, uint32_t highWord) {
    return man_create(lib, manager, manager != nullptr ? manager->origPropFile : nullptr, kManCreateOrigPropFile,
                      length, highWord);
}
uint32_t avi_man_CreateBkupPropFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t length, uint32_t highWord) {
    return man_create(lib, manager, manager != nullptr ? manager->bkupPropFile : nullptr, kManCreateBkupPropFile,
                      length, highWord);
}
uint32_t avi_man_CreateThumPictFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t length, uint32_t highWord) {
    return man_create(lib, manager, manager != nullptr ? manager->thumPictFile : nullptr, kManCreateThumPictFile,
                      length, highWord);
}

uint32_t avi_man_CreateAviInfoDir(CS_AviAcsr* lib, avi_AviFileManager* manager) {
    if (manager == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, kManCreateAviInfoDir);
    // The information is refreshed first, so the decision rests on what is on the medium now and
    // not on an earlier look.
    uint32_t r = avi_file_RefreshInfo(lib, manager->appRootDir);
    uint32_t isFolder = 0;
    if (r == 0) {
        r = avi_file_CheckDirectory(lib, manager->appRootDir, &isFolder);
        // The error is dropped while isFolder stays 0, so a file of that name leads to the same
        // MakeDirectory call as an empty place. Other errors end the function.
        if (r == AVI_ERR_NOT_FOLDER) r = 0;  // a file of the name: made way for below
    }
    if (r != 0 || isFolder != 0) return r;  // a folder there is kept with what it holds
    return avi_file_MakeDirectory(lib, manager->appRootDir);
}

// Each file is refreshed and deleted on its own, so a failure with one does not keep the others,
// and the first error is returned. The folder and the root are left in place, and nothing is
// closed here beforehand.
uint32_t avi_man_DeleteAviFiles(CS_AviAcsr* lib, avi_AviFileManager* manager) {
    if (manager == nullptr) return AVI_ERR_INTERNAL;
    man_call(manager, kManDeleteAviFiles);
    avi_FileObject* files[3] = {manager->origPropFile, manager->bkupPropFile, manager->thumPictFile};
    uint32_t first = 0;
    for (avi_FileObject* f : files) {
        uint32_t r = avi_file_RefreshInfo(lib, f);
        if (r == 0) r = avi_file_Delete(lib, f, nullptr);
        first = man_first(first, r);
    }
    return first;
}

// Returns 0 in each case, even without a manager, for which it prints a line saying so.
uint32_t avi_man_DumpAviFileManager(avi_AviFileManager* manager) {
    if (manager == nullptr) {
        man_print("   Av Index File : Object Not Exist\n");
        return 0;
    }
    man_call(manager, kManDump);
    man_print("   Av Index File \n");
    man_print_path("   root path : ", manager->rootDir);
    man_print_path("   AVI_INFO : ", manager->appRootDir);
    man_print_path("   property file : ", manager->origPropFile);
    man_print_path("   backup file : ", manager->bkupPropFile);
    man_print_path("   thumbnail file : ", manager->thumPictFile);
    man_print_open("   proprety file  : ", manager->origPropFile);
    man_print_open("   backup file    : ", manager->bkupPropFile);
    man_print_open("   thumbnail file : ", manager->thumPictFile);
    return 0;
}

// ---- the status object ----------------------------------------------------------------------

uint32_t avi_status_NewAviStatus(CS_AviAcsr* lib, avi_AviStatus** status) {
    // The status object carries no log pointer, so its functions report to the default log and not
    // to one handed in, as the manager does.
    CS_AviLog::LogFuncCallDefault(kAviManModule, kManNewStatus);
    if (status == nullptr) return AVI_ERR_INTERNAL;
    *status = nullptr;
    void* block = nullptr;
    uint32_t r = avi_lib_Malloc(lib, sizeof(avi_AviStatus), &block);
    // The caller's pointer is already null here, so a failed allocation leaves nothing that could
    // be taken for an object.
    if (r != 0) return r;
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_avi_man][%s]:%s\\n", "avi_status_NewAviStatus",
                         "avi_lib_Malloc(aviStatus)");
    *status = static_cast<avi_AviStatus*>(block);
    (*status)->status = AVI_STATUS_NOT_INIT;
    (*status)->restore = AVI_RESTORE_UNKNOWN;
    return 0;
}

// Deleting nothing is a success, and the result of the release is not passed on. The caller's
// pointer is cleared, so a second call does no harm.
uint32_t avi_status_DeleteAviStatus(CS_AviAcsr* lib, avi_AviStatus** status) {
    CS_AviLog::LogFuncCallDefault(kAviManModule, kManDeleteStatus);
    if (status == nullptr || *status == nullptr) return 0;
    avi_lib_Free(lib, *status);
    *status = nullptr;
    return 0;
}

// Both values are stored together and unchecked, so the pair stays consistent only if the caller
// passes a matching restore value. Values out of range are caught when printed.
uint32_t avi_status_SetAviStatus(avi_AviStatus* status, uint32_t value, uint32_t restore) {
    CS_AviLog::LogFuncCallDefault(kAviManModule, kManSetStatus);
    if (status == nullptr) return AVI_ERR_INTERNAL;
    status->status = value;
    status->restore = restore;
    return 0;
}

// A missing object has no status at all: the answer is false for each value, including
// AVI_STATUS_NOT_INIT.
bool avi_status_IsAviStatus(avi_AviStatus* status, uint32_t value) {
    CS_AviLog::LogFuncCallDefault(kAviManModule, kManIsStatus);
    return status != nullptr && status->status == value;
}

// Both parts have to match, so a restore value left over from an earlier state does not count once
// the status has moved on.
bool avi_status_IsNeedRestore(avi_AviStatus* status, uint32_t restore) {
    CS_AviLog::LogFuncCallDefault(kAviManModule, kManIsNeedRestore);
    return status != nullptr && status->status == AVI_STATUS_NEED_RESTORE && status->restore == restore;
}

// Either pointer may be null if that value is not wanted. A missing object reads as 0 and 0 with
// result 0, so the result alone does not show that there was an object.
uint32_t avi_status_GetAviStatus(avi_AviStatus* status, uint32_t* value, uint32_t* restore) {
    CS_AviLog::LogFuncCallDefault(kAviManModule, kManGetStatus);
    if (value != nullptr) *value = status != nullptr ? status->status : 0;
    if (restore != nullptr) *restore = status != nullptr ? status->restore : 0;
    return 0;
}

uint32_t avi_status_DumpAviStatus(avi_AviStatus* status) {
    CS_AviLog::LogFuncCallDefault(kAviManModule, kManDumpStatus);
    if (status == nullptr) {
        man_print("   status : Object Not Exist\n");
        return 0;
    }
    // The names are looked up by the numeric value, so their order has to follow the status and
    // restore constants. A new constant needs a name here and a higher bound in the tests below.
    static const char* const kStatus[] = {"NOT_INIT", "INIT", "OPEN", "NEED_RESTORE", "NEED_FORMAT", "INVALID"};
    static const char* const kRestore[] = {"UNKNOWN", "ORIGINAL", "BACKUP"};
    char line[64];
    // The bound keeps an unexpected value from reading past the table: status 9 prints "INVALID",
    // the same text as entry 5.
    std::snprintf(line, sizeof line, "   status  : %s\n", status->status < 6 ? kStatus[status->status] : "INVALID");
    man_print(line);
    // The restore value is printed only in the state that gives it a meaning; otherwise the line
    // is left out.
    if (status->status == AVI_STATUS_NEED_RESTORE) {
        std::snprintf(line, sizeof line, "   restore : %s\n",
                      status->restore < 3 ? kRestore[status->restore] : "UNKNOWN");
        man_print(line);
    }
    return 0;
}
