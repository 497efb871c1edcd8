// The agent's work on the index files: one property file restored from the other by a
// copy, the files formatted with a new index (the agent's own writer or the library's
// template), enlarged when one more content would not fit, and closed, deleted, dated and
// asked for their format; with the free-space checks before a copy and before new files.
#include <cstring>
#include <initializer_list>

#include "avindex/agent/avi_agent_record.h"

namespace {

enum : uint32_t {
    kFilesSpaceCheck = 34,
    kFilesCreateStep = 35,
    kFilesRecreateStep = 36,
    kFilesWriteIndex = 39,
    kFilesCopy = 43,
    kFilesEnlarge = 52,
};
constexpr uint32_t kFilesReadBuffer = 512;
const qmf_AviAreaConfig kFilesReadArea{64 * 1024, 4, 16};
constexpr uint32_t kFilesBlockSize = 128;
constexpr uint32_t kFilesDefaultValue = 90000;
constexpr uint32_t kFilesThumbMapWord = 37;  // the size record's blocks of the thumbnail slots' map
constexpr uint32_t kMiB = 1u << 20;
static_assert(sizeof(CS_AviDateTime) == sizeof(avi_DateTime), "the clock's record is copied as the library's");

uint32_t files_begin(avi_AVIndexAgent* agent, uint32_t function, uint32_t line, bool gated = true) {
    if (agent == nullptr) return avi_agent_Fail(nullptr, function, AVI_ERR_NULL_HANDLE, line);
    avi_agent_Trace(agent, function);
    uint32_t r = gated ? avi_agent_CheckState(agent, function) : 0;
    return r != 0 ? avi_agent_Fail(agent, function, r, line) : 0;
}

void files_set_state(avi_AVIndexAgent* agent, uint32_t state) {
    if (agent->head.pFileState != nullptr) agent->head.pFileState->SetState(state);
}

// Whole megabytes of a size, down or up; past 2^52 bytes every megabyte counts.
uint32_t files_mb_down(uint64_t bytes) {
    uint32_t overflow = 0;
    uint32_t mb = avi_lib_BytesToMByte(bytes, &overflow);
    return overflow != 0 ? 0xFFFFFFFFu : mb;
}
uint32_t files_mb_up(uint64_t bytes) { return static_cast<uint32_t>((bytes + kMiB - 1) / kMiB); }

// Room for a copy of size bytes over the target (whose own size comes free).
uint32_t files_space_for_copy(avi_AVIndexAgent* agent, const char* target, uint32_t size) {
    avi_agent_Trace(agent, kFilesSpaceCheck);
    CS_AviAcsr* owner = agent->head.owner;
    uint32_t whole = 0, remain = 0, found = 0;
    uint64_t targetSize = 0;
    avi_WideDateTime d1{}, d2{};
    uint32_t r = avi_io_GetMediaRemainInfo(owner, avi_man_GetRootPath(agent->head.pAviFileMan), &whole, &remain);
    if (r == 0) r = avi_util_IsExistFile(owner, target, &found, &targetSize, &d1, &d2);
    if (r != 0) return avi_agent_Fail(agent, kFilesSpaceCheck, r, __LINE__);
    if (found == 0) targetSize = 0;
    const uint64_t free = uint64_t{remain} + files_mb_down(targetSize);
    if (free < files_mb_up(size)) return avi_agent_Fail(agent, kFilesSpaceCheck, AVI_ERR_NO_SPACE, __LINE__);
    return 0;
}

// Room for two property files and a thumbnail picture file of the set's sizes, the three
// files there now given back.
uint32_t files_space_for_new(avi_AVIndexAgent* agent) {
    avi_agent_Trace(agent, kFilesSpaceCheck);
    CS_AviAcsr* owner = agent->head.owner;
    avi_AviFileManager* manager = agent->head.pAviFileMan;
    uint32_t whole = 0, remain = 0;
    uint32_t r = avi_io_GetMediaRemainInfo(owner, avi_man_GetRootPath(manager), &whole, &remain);
    uint32_t exists[3] = {};
    uint64_t sizes[3] = {};
    qmf_AviPathDateTime d1{}, d2{};
    if (r == 0) r = avi_man_GetOrigPropFileInfo(owner, manager, &exists[0], &sizes[0], &d1, &d2);
    if (r == 0) r = avi_man_GetBkupPropFileInfo(owner, manager, &exists[1], &sizes[1], &d1, &d2);
    if (r == 0) r = avi_man_GetThumPictFileInfo(owner, manager, &exists[2], &sizes[2], &d1, &d2);
    if (r != 0) return avi_agent_Fail(agent, kFilesSpaceCheck, r, __LINE__);
    uint64_t free = remain;
    for (uint32_t i = 0; i < 3; ++i) free += exists[i] != 0 ? files_mb_down(sizes[i]) : 0;
    CS_AviSetDef* setDef = agent->head.setDef;
    const uint64_t needed = files_mb_up(2 * uint64_t{setDef->GetPropFileSize()} + setDef->GetThumbPictFileSize());
    if (free < needed) return avi_agent_Fail(agent, kFilesSpaceCheck, AVI_ERR_NO_SPACE, __LINE__);
    return 0;
}

// The source copied over the target through one buffer of the free managed memory.
uint32_t files_copy(avi_AVIndexAgent* agent, avi_FileObject* source, avi_FileObject* target) {
    avi_agent_Trace(agent, kFilesCopy);
    CS_AviAcsr* owner = agent->head.owner;
    qmf_AviFile* orig = avi_man_GetOrigPropHandle(agent->head.pAviFileMan);
    avi_bkcache_SaveSwitch(orig);
    avi_bkcache_BkupCacheOff(orig);
    uint32_t remain = 0;
    avi_lib_GetRemainMemorySize(owner, &remain);
    const uint32_t bufferSize = remain / 512 * 512;
    uint32_t size = 0;
    void* buffer = nullptr;
    uint32_t r = avi_file_Open(owner, source);
    const bool sourceOpen = r == 0;
    if (r == 0) r = avi_io_FGetFileSize(avi_file_GetHandle(source), &size);
    if (r == 0) r = avi_file_Create(owner, target, size, 0);
    bool targetOpen = false;
    if (r == 0) {
        r = avi_file_Open(owner, target);
        targetOpen = r == 0;
    }
    if (r == 0) r = avi_io_FSeekUInt32(avi_file_GetHandle(target), 0, 0);
    // Without 512 bytes of free memory there is no buffer: a buffer of none would copy
    // nothing step after step, for ever.
    if (r == 0) r = bufferSize == 0 ? AVI_SDK_ERR_NO_MEMORY : avi_lib_Malloc(owner, bufferSize, &buffer);
    for (uint32_t done = 0; r == 0 && done < size;) {
        const uint32_t step = size - done < bufferSize ? size - done : bufferSize;
        r = avi_io_FRead(buffer, step, avi_file_GetHandle(source));
        if (r == 0) r = avi_io_FWrite(buffer, step, avi_file_GetHandle(target));
        done += step;
    }
    auto keep = [&](uint32_t e) {
        if (r == 0) r = e;
    };
    if (sourceOpen) keep(avi_file_Close(source));
    if (targetOpen) keep(avi_file_Close(target));
    if (buffer != nullptr) keep(avi_lib_Free(owner, buffer));
    avi_bkcache_RestoreSwitch(orig);
    return r != 0 ? avi_agent_Fail(agent, kFilesCopy, r, __LINE__) : 0;
}

// One property file restored from the other: the source must exist and the target's room
// for it; the three files closed and hidden, the file state NORMAL.
uint32_t files_restore(avi_AVIndexAgent* agent, uint32_t function, bool original) {
    uint32_t r = files_begin(agent, function, __LINE__);
    if (r != 0) return r;
    CS_AviAcsr* owner = agent->head.owner;
    avi_AviFileManager* manager = agent->head.pAviFileMan;
    if ((r = avi_agent_CloseIndex(agent)) != 0) return avi_agent_Fail(agent, function, r, __LINE__);
    uint32_t exists = 0;
    uint64_t size = 0;
    qmf_AviPathDateTime d1{}, d2{};
    r = original ? avi_man_GetBkupPropFileInfo(owner, manager, &exists, &size, &d1, &d2)
                 : avi_man_GetOrigPropFileInfo(owner, manager, &exists, &size, &d1, &d2);
    if (r == 0 && exists == 0) r = AVI_ERR_NO_AVI_FILE;
    if (r != 0) return avi_agent_Fail(agent, function, r, __LINE__);
    const char* target = original ? avi_man_GetOrigPropPath(manager) : avi_man_GetBkupPropPath(manager);
    if ((r = files_space_for_copy(agent, target, static_cast<uint32_t>(size))) != 0) return r;
    avi_FileObject* orig = avi_man_GetOrigPropFile(manager);
    avi_FileObject* bkup = avi_man_GetBkupPropFile(manager);
    if ((r = original ? files_copy(agent, bkup, orig) : files_copy(agent, orig, bkup)) != 0) return r;
    r = avi_man_CloseAviFiles(manager);
    if (r == 0) {
        avi_man_SetHidden(owner, manager);
        files_set_state(agent, CS_AviFileState::NORMAL);
    }
    return r != 0 ? avi_agent_Fail(agent, function, r, __LINE__) : 0;
}

// The modification of a new or enlarged index written: its time, owner and low flags.
uint32_t files_finish_modify(avi_AVIndexAgent* agent, uint32_t seconds) {
    CS_AviAcsr* owner = agent->head.owner;
    if (agent->head.aviHandle == nullptr) return 0;
    uint32_t r = agent->values.modifyTimeSet != 0 ? avi_sdk_SetIndexHeaderValue(owner, seconds) : 0;
    if (r == 0) r = avi_sdk_SetHeaderWord2(owner, static_cast<uint16_t>(agent->head.setDef->GetOwnerId()));
    if (r == 0) r = avi_sdk_SetModificationTimeZone(owner, 0);
    if (r == 0) r = avi_sdk_Flush(owner);
    return r;
}

// The content of a new index written by the agent into a property file and a thumbnail
// picture file: header, identity, kind values, root folders, profiles, the category and
// play-list folders, the thumbnail file record (its slots as large as the largest thumbnail
// picture, the size the editor requires when it reads the index, with their allocation map).
uint32_t files_write_index(avi_AVIndexAgent* agent, qmf_AviFile* propFile, qmf_AviFile* thumbFile, uint32_t seconds,
                           int16_t zone, const uint8_t* fileId) {
    avi_agent_Trace(agent, kFilesWriteIndex);
    CS_AviAcsr* owner = agent->head.owner;
    CS_AviSetDef* setDef = agent->head.setDef;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    agent->values.defaultTzOffset = zone;
    agent->values.defaultValue = kFilesDefaultValue;
    const qmf_AviCreateParams header{spec->formatWordA,
                                     static_cast<uint16_t>(spec->formatMajor),
                                     static_cast<uint16_t>(spec->formatMinor),
                                     static_cast<uint16_t>(setDef->GetOwnerId()),
                                     seconds,
                                     spec->formatWordB,
                                     agent->values.defaultValue};
    uint32_t r = avi_sdk_CreateAVIndex(owner, propFile, spec->origPropFileName, &header, zone, 32, kFilesBlockSize,
                                       &kFilesReadArea, 1, 0);
    if (r == 0) r = avi_sdk_SetManagedFlags(owner, setDef->GetManagedContCateFlags());
    if (r == 0) r = avi_sdk_SetLastMovieFileName(owner, fileId);
    if (r == 0) r = avi_sdk_SetIndexInfoName(owner, spec->indexInfoCode, spec->indexInfoName);
    if (r == 0) r = avi_sdk_SetIndexInfoMode(owner, spec->indexInfoMode);
    if (r == 0) r = avi_sdk_SetIndexInfoFlag0(owner, spec->indexInfoFlag);
    for (uint32_t i = 0; r == 0 && i < spec->categoryPairCount && i < 8; ++i) r = avi_sdk_AddBytePair(owner, spec->categoryPairs[i]);
    if (r == 0) r = avi_sdk_SetHeaderFlag17(owner, (spec->optionBits >> 17) & 1);
    if (r == 0) r = avi_sdk_SetHeaderFlag16(owner, (spec->optionBits >> 16) & 1);
    if (r == 0) r = avi_sdk_SetDefaultTimeZone(owner, zone);
    for (uint32_t i = 0; r == 0 && i < spec->rootFolderCount && i < 2; ++i)
        r = avi_sdk_AddNamedValue(owner, spec->rootFolders[i].kind, spec->rootFolders[i].name);
    qmf_AviEntryId profiles = 0;
    if (r == 0) r = avi_sdk_CreateProfileInfoEntry(owner, nullptr, &profiles);
    for (uint32_t i = 0; r == 0 && i < setDef->GetProfDefCount(); ++i)
        r = avi_sdk_AddProfileData(owner, profiles, setDef->GetProfDef(i));
    qmf_AviEntryId root = 0, top = 0, entry = 0, lists = 0, category = 0;
    if (r == 0) r = avi_sdk_GetRootEntry(owner, &root);
    if (r == 0) r = avi_sdk_CreateFolderEntry(owner, root, seconds, 17, 0, zone, 1, &top);
    for (uint8_t type : {2, 1, 3})
        if (r == 0) r = avi_sdk_CreateFolderEntry(owner, top, seconds, 17, type, zone, 1, &entry);
    if (r == 0) r = avi_sdk_CreateFolderEntry(owner, top, seconds, 33, 0x81, zone, 1, &entry);
    if (r == 0) r = avi_sdk_CreatePlayListFolder(owner, root, seconds, 19, zone, nullptr, &lists);
    const uint32_t counts[2] = {spec->category1PlayLists, spec->category3PlayLists};
    const uint32_t types[2] = {1, 3};
    for (uint32_t k = 0; r == 0 && k < 2; ++k) {
        r = avi_sdk_CreatePlayListFolder(owner, lists, seconds, 19, zone, nullptr, &category);
        if (r == 0) r = avi_sdk_SetFolderCategory(owner, category, types[k]);
        for (uint32_t i = 0; r == 0 && i < counts[k]; ++i)
            r = avi_sdk_CreatePlayListFolder(owner, category, seconds, 50, zone, nullptr, &entry);
    }
    uint32_t thumbNo = 0;
    if (r == 0)
        r = avi_sdk_CreateThumbPictFile(owner, thumbFile, spec->thumbPictFileName, &spec->thumbnail, nullptr,
                                        spec->thumbnail.dataLimit, &kFilesReadArea,
                                        CS_AviSetDef::GetSizeSpecForCheck()->words[kFilesThumbMapWord], &thumbNo);
    if (r == 0) agent->values.thumbFileNo = static_cast<uint16_t>(thumbNo);
    return r != 0 ? avi_agent_Fail(agent, kFilesWriteIndex, r, __LINE__) : 0;
}

// The library's template of an index written into the files.
uint32_t files_write_template(avi_AVIndexAgent* agent, qmf_AviFile* propFile, qmf_AviFile* thumbFile, uint32_t seconds,
                              int16_t zone, const uint8_t* fileId, uint32_t templateSwitch) {
    CS_AviAcsr* owner = agent->head.owner;
    if (templateSwitch > 1) return AVI_LIB_ERR_ARGUMENT;
    const void* indexTemplate = nullptr;
    uint32_t r = avi_sdk_GetIndexSpecTable(owner, templateSwitch, &indexTemplate);
    if (r == 0)
        r = avi_sdk_WriteIndexTemplate(owner, propFile, thumbFile, seconds, zone, zone,
                                       static_cast<uint16_t>(agent->head.setDef->GetOwnerId()), fileId,
                                       agent->head.setDef->GetManagedContCateFlags(), indexTemplate);
    return r;
}

// A format: the old files deleted (or "AVF_INFO" made), the backup and then the original
// written with a new index, the entry cache of the empty index loaded. A failure leaves
// the file state NEED_FORMAT and no index object. A template switch naming no template is
// refused before the old files go, so that a bad argument costs no index.
uint32_t files_format(avi_AVIndexAgent* agent, uint32_t function, const avi_DateTime* dateTime, const uint8_t* fileId,
                      bool withTemplate, uint32_t templateSwitch) {
    uint32_t r = files_begin(agent, function, __LINE__);
    if (r != 0) return r;
    if (withTemplate && templateSwitch > 1) return avi_agent_Fail(agent, function, AVI_LIB_ERR_ARGUMENT, __LINE__);
    CS_AviAcsr* owner = agent->head.owner;
    avi_AviFileManager* manager = agent->head.pAviFileMan;
    qmf_AviFile* orig = avi_man_GetOrigPropHandle(manager);
    avi_bkcache_BkupCacheOff(orig);
    uint32_t seconds = 0, infoDir = 0;
    const int16_t zone = dateTime != nullptr ? dateTime->td : 0;
    bool filesOpened = false;
    r = dateTime == nullptr || fileId == nullptr ? AVI_ERR_INTERNAL : avi_agent_ReopenIndex(agent);
    if (r == 0) r = avi_lib_LocalDateTimeToSec(dateTime, &seconds);
    if (r == 0) r = avi_man_CheckAviInfoDir(owner, manager, &infoDir);
    if (r == 0) r = files_space_for_new(agent);
    if (r == 0) {
        if (infoDir != 0) {
            CS_AviMon::PrintMsg("DEL PropertyFile", 0, 0);
            r = avi_man_DeleteAviFiles(owner, manager);
        } else {
            r = avi_man_CreateAviInfoDir(owner, manager);
        }
    }
    if (r == 0) {
        avi_agent_Trace(agent, withTemplate ? kFilesRecreateStep : kFilesCreateStep);
        filesOpened = true;
        CS_AviSetDef* setDef = agent->head.setDef;
        qmf_AviFile* bkup = avi_man_GetBkupPropHandle(manager);
        qmf_AviFile* thumb = avi_man_GetThumPictHandle(manager);
        r = avi_man_CreateThumPictFile(owner, manager, setDef->GetThumbPictFileSize(), 0);
        if (r == 0) r = avi_man_CreateBkupPropFile(owner, manager, setDef->GetPropFileSize(), 0);
        if (r == 0) r = avi_man_OpenBkupPropFile(owner, manager, 1);
        if (r == 0) r = avi_man_OpenThumPictFile(owner, manager, 1);
        if (r == 0)
            r = withTemplate ? files_write_template(agent, bkup, thumb, seconds, zone, fileId, templateSwitch)
                             : files_write_index(agent, bkup, thumb, seconds, zone, fileId);
        if (r == 0) r = files_finish_modify(agent, seconds);
        if (r == 0) r = avi_man_CloseBkupPropFile(manager);
        if (r == 0) r = avi_man_CloseThumPictFile(manager);
        if (r == 0) r = avi_agent_ReopenIndex(agent);
        if (r == 0) r = avi_man_CreateOrigPropFile(owner, manager, setDef->GetPropFileSize(), 0);
        if (r == 0) r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
        if (r == 0) r = avi_man_OpenThumPictFile(owner, manager, 1);
        if (r == 0)
            r = withTemplate ? files_write_template(agent, orig, thumb, seconds, zone, fileId, templateSwitch)
                             : files_write_index(agent, orig, thumb, seconds, zone, fileId);
        if (r == 0) r = files_finish_modify(agent, seconds);
    }
    if (r == 0) {
        for (int i = 0; r == 0 && i < (withTemplate ? 3 : 2); ++i) r = avi_man_CloseAviFiles(manager);
        avi_man_SetHidden(owner, manager);
    }
    if (r == 0) r = avi_man_SetOrigPropFileOpen(owner, manager, 0);
    if (r == 0) r = avi_agent_LoadEntryCache(agent);
    if (r != 0) {
        if (filesOpened) avi_man_CloseAviFiles(manager);
        files_set_state(agent, CS_AviFileState::NEED_FORMAT);
        if (agent->head.aviHandle != nullptr) {
            avi_sdk_DeleteAVIndex(owner);
            agent->head.aviHandle = nullptr;
        }
        avi_bkcache_BkupCacheOn(orig);
        return avi_agent_Fail(agent, function, r, __LINE__);
    }
    avi_cache_SetGrowthState(agent->values.pEntryCache, 0);
    files_set_state(agent, CS_AviFileState::NORMAL);
    avi_bkcache_BkupCacheOn(orig);
    return 0;
}

}  // namespace

// ---- the operations -------------------------------------------------------------------------

uint32_t avi_agent_RestoreOrigPropFile(avi_AVIndexAgent* agent) { return files_restore(agent, kAgentRestoreOrig, true); }

uint32_t avi_agent_RestoreBkupPropFile(avi_AVIndexAgent* agent) { return files_restore(agent, kAgentRestoreBkup, false); }

uint32_t avi_agent_RestoreAVIndex(avi_AVIndexAgent* agent, uint32_t type) {
    uint32_t r = files_begin(agent, kAgentRestoreAVIndex, __LINE__);
    if (r != 0) return r;
    if (type == 1) {
        r = avi_agent_RestoreOrigPropFile(agent);
    } else if (type == 2) {
        r = avi_agent_RestoreBkupPropFile(agent);
    } else if (type == 3) {
        CS_AviDateTime now{};
        if (CS_AviTime::GetCurrentDateTime(&now) == 0) {
            avi_DateTime local{};
            std::memcpy(&local, &now, sizeof local);
            r = avi_agent_EnlargeAVIndex(agent, &local);
        }
    } else {
        return avi_agent_Fail(agent, kAgentRestoreAVIndex, AVI_ERR_RANGE, __LINE__);
    }
    if (r != 0) return avi_agent_Fail(agent, kAgentRestoreAVIndex, r, __LINE__);
    files_set_state(agent, CS_AviFileState::NORMAL);
    return 0;
}

uint32_t avi_agent_DeleteAviFiles(avi_AVIndexAgent* agent) {
    uint32_t r = files_begin(agent, kAgentDeleteAviFiles, __LINE__);
    if (r == 0) r = avi_man_DeleteAviFiles(agent->head.owner, agent->head.pAviFileMan);
    return r;
}

uint32_t avi_agent_CreateAVIndex(avi_AVIndexAgent* agent, const avi_DateTime* dateTime, const uint8_t* fileId) {
    return files_format(agent, kAgentCreateAVIndex, dateTime, fileId, false, 0);
}

uint32_t avi_agent_RecreateAVIndex(avi_AVIndexAgent* agent, const avi_DateTime* dateTime, const uint8_t* fileId,
                                   uint32_t templateSwitch) {
    return files_format(agent, kAgentRecreateAVIndex, dateTime, fileId, true, templateSwitch);
}

uint32_t avi_agent_CloseAviFiles(avi_AVIndexAgent* agent) {
    uint32_t r = files_begin(agent, kAgentCloseAviFiles, __LINE__);
    if (r != 0) return r;
    CS_AviAcsr* owner = agent->head.owner;
    avi_AviFileManager* manager = agent->head.pAviFileMan;
    r = avi_man_CloseAviFiles(manager);
    const uint32_t hidden = avi_man_SetHidden(owner, manager);
    const uint32_t readOnly = avi_man_SetReadOnly(owner, manager);
    if (r == 0) r = hidden;
    if (r == 0) r = readOnly;
    return r != 0 ? avi_agent_Fail(agent, kAgentCloseAviFiles, r, __LINE__) : 0;
}

uint32_t avi_agent_GetModTimes(avi_AVIndexAgent* agent, avi_DateTime* orig, avi_DateTime* bkup, avi_DateTime* thumb) {
    for (avi_DateTime* d : {orig, bkup, thumb})
        if (d != nullptr) *d = avi_DateTime{};
    uint32_t r = files_begin(agent, kAgentGetModTimes, __LINE__);
    if (r == 0) r = avi_man_GetModTimes(agent->head.owner, agent->head.pAviFileMan, orig, bkup, thumb);
    return r;
}

uint32_t avi_agent_GetFormatVersion(avi_AVIndexAgent* agent, uint32_t* version) {
    if (version != nullptr) *version = 0;
    uint32_t r = files_begin(agent, kAgentGetFormatVersion, __LINE__);
    if (r != 0) return r;
    CS_AviAcsr* owner = agent->head.owner;
    avi_FileObject* orig = avi_man_GetOrigPropFile(agent->head.pAviFileMan);
    uint16_t value = 0;
    r = avi_agent_ReopenIndex(agent);
    if (r == 0) r = avi_file_Open(owner, orig);
    if (r == 0) r = avi_sdk_ReadPropFile(owner, avi_file_GetHandle(orig), kFilesReadBuffer, &kFilesReadArea);
    if (r == 0) r = avi_sdk_GetFormatVersion(owner, &value);
    if (r != 0) return avi_agent_Fail(agent, kAgentGetFormatVersion, r, __LINE__);
    if (version != nullptr) *version = value;
    return 0;
}

uint32_t avi_agent_EnlargeAVIndex(avi_AVIndexAgent* agent, const avi_DateTime* dateTime) {
    uint32_t r = files_begin(agent, kAgentEnlargeAVIndex, __LINE__, false);
    if (r != 0) return r;
    CS_AviAcsr* owner = agent->head.owner;
    avi_AviFileManager* manager = agent->head.pAviFileMan;
    uint32_t seconds = 0, growth = 0, blocks = 0, slots = 0;
    r = dateTime != nullptr ? avi_lib_LocalDateTimeToSec(dateTime, &seconds) : AVI_ERR_INTERNAL;
    if (r == 0) r = avi_agent_OpenByFileStatus(agent, 1, 1, 0);
    if (r == 0) r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
    if (r == 0) r = avi_man_OpenThumPictFile(owner, manager, 1);
    if (r == 0) r = avi_agent_CalcCapacity(agent, &growth, &blocks, &slots);
    if (r == 0) {
        avi_agent_Param(agent, 49, growth);
        avi_agent_Param(agent, 50, blocks);
        avi_agent_Param(agent, 51, slots);
    }
    if (r == 0 && growth != 2 && (blocks != 0 || slots != 0)) {
        avi_agent_Trace(agent, kFilesEnlarge);
        uint32_t blocksAdded = 0, slotsAdded = 0;
        r = avi_sdk_ExtendIndexFiles(owner, agent->values.thumbFileNo, blocks, &blocksAdded, slots, &slotsAdded);
        if (r != 0) {
            avi_agent_Fail(agent, kFilesEnlarge, r, __LINE__);
        } else {
            avi_cache_SetGrowthState(agent->values.pEntryCache, 0);
        }
    }
    if (r == 0) {
        avi_agent_SetModifyTime(agent, seconds, dateTime->td);
        r = files_finish_modify(agent, seconds);
    }
    if (r == 0) agent->values.modifyState = AVI_MODIFY_NEED_BACKUP;
    uint32_t closed = avi_man_CloseAviFiles(manager);
    const uint32_t again = avi_man_CloseAviFiles(manager);
    if (closed == 0) closed = again;
    if (r == 0) r = closed;
    return r != 0 ? avi_agent_Fail(agent, kAgentEnlargeAVIndex, r, __LINE__) : 0;
}
