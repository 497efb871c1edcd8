// The AV index library's agents and files: the agent (opening, checking and restoring the
// index of a medium), the editor (changing it), the file manager of the three AV index
// files, and the backup cache of the property file.
//
// So far the names, records and result codes the accessor and the library core call;
// every operation answers AVI_ERR_INTERNAL (4114) until these modules are built.
// avindex/README.md lists the names older callers use and the names here they map onto.
#pragma once

#include <cstdint>

#include "avindex/lib/avi_lib.h"

class CS_AviAcsr;

// ---- result codes -------------------------------------------------------------------------

constexpr uint32_t AVI_ERR_STATE = 4102;           // not admitted in the editor's state, or read-only medium
constexpr uint32_t AVI_ERR_NO_AVI_FILE = 4103;     // AV index file or AVF_INFO missing
constexpr uint32_t AVI_ERR_UNEXPECTED = 4104;      // index content not as expected
constexpr uint32_t AVI_ERR_NULL_HANDLE = 4105;
constexpr uint32_t AVI_ERR_STATUS_UNINIT = 4106;
constexpr uint32_t AVI_ERR_NOT_FOLDER = 4112;
constexpr uint32_t AVI_ERR_NOT_FILE = 4113;
constexpr uint32_t AVI_ERR_INTERNAL = 4114;        // invalid argument or internal inconsistency
constexpr uint32_t AVI_ERR_RANGE = 4119;           // out of range, or a short read or write
constexpr uint32_t AVI_ERR_NOT_ONE = 4121;
constexpr uint32_t AVI_ERR_BEYOND_32 = 4124;
constexpr uint32_t AVI_ERR_BACKUP_CACHE = 4126;
constexpr uint32_t AVI_ERR_BUFFER_SMALL = 4127;
constexpr uint32_t AVI_ERR_CACHE_FULL = 4128;
constexpr uint32_t AVI_ERR_KIND = 4129;
constexpr uint32_t AVI_ERR_PLAYLIST_FULL = 4130;
constexpr uint32_t AVI_ERR_DIVIDE_MISMATCH = 4131;
constexpr uint32_t AVI_ERR_NO_SPACE = 4132;
constexpr uint32_t AVI_ERR_CANCELLED = 4133;

// ---- records and objects ------------------------------------------------------------------

// The library's date-time record; a stored offset of 0x8000 means none, 0x7FFF the
// index's own.
struct avi_DateTime {
    int16_t td;
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
static_assert(sizeof(avi_DateTime) == 10);

struct avi_AVIndexAgent;
struct avi_AVIndexEditor;
struct avi_AviFileManager;

// ---- file manager -------------------------------------------------------------------------

// The original property file, the backup property file and the thumbnail file must each
// exist as a file: 4113 for a folder of that name, 4103 for the first one missing.
uint32_t avi_man_CheckAviFiles(CS_AviAcsr* lib, avi_AviFileManager* manager);
// The file-handle record (the stream) of each file; null for a null manager.
qmf_AviFile* avi_man_GetOrigPropHandle(avi_AviFileManager* manager);
qmf_AviFile* avi_man_GetBkupPropHandle(avi_AviFileManager* manager);
qmf_AviFile* avi_man_GetThumPictHandle(avi_AviFileManager* manager);

// ---- agent --------------------------------------------------------------------------------

uint32_t avi_agent_GetState(avi_AVIndexAgent* agent);
uint32_t avi_agent_Dump(avi_AVIndexAgent* agent);
// Agent operation 13: the modification times of the original and backup property files
// and of the thumbnail file.
uint32_t avi_agent_GetModTimes(avi_AVIndexAgent* agent, avi_DateTime* orig, avi_DateTime* bkup,
                               avi_DateTime* thumb);

// ---- editor -------------------------------------------------------------------------------

uint32_t avi_edit_GetState(avi_AVIndexEditor* editor);
uint32_t avi_edit_DumpAVIndexEditor(avi_AVIndexEditor* editor);

// ---- backup cache of the property file ----------------------------------------------------

uint32_t avi_bkcache_NewBackupCache(qmf_AviFile* origPropFile, void* cache, uint32_t cacheSize,
                                    uint32_t indexTblLen, uint32_t bufferSize);
uint32_t avi_bkcache_DeleteBackupCache(qmf_AviFile* origPropFile);
