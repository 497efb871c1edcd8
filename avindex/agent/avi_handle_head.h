// The head the agent, the editor and the repairer begin with, field for field in this
// order: the SDK's wrappers find a handle's index object, reconstructor, medium
// information, status and file manager through it whichever handle the accessor holds.
#pragma once

#include <cstdint>

#include "avindex/agent/avi_agent.h"

class CS_AviFileState;
class CS_AviSetDef;
struct qmf_AviRcst;
struct avi_MediumInfo;

constexpr uint32_t AVI_HEAD_PREFIX_SIZE = 16;  // 15 characters and the terminator
constexpr uint32_t AVI_HEAD_CONTENT_KINDS = 6;
// The type byte of each kind's category folder, by content kind 0-5 (DCF, M2PS, AVCHD, LMODE,
// MP4-MPEG4, MP4-AVC): the editor's registration makes the folders with it, and the agent and
// the editor tell a content's kind by it.
inline constexpr uint8_t kAviCategoryType[AVI_HEAD_CONTENT_KINDS] = {2, 1, 3, 5, 7, 6};

struct avi_HandleHead {
    CS_AviAcsr* owner;            // the library context of every call the handle makes
    CS_AviFileState* pFileState;  // the accessor's
    CS_AviSetDef* setDef;         // the medium's
    uint8_t contSupport[AVI_HEAD_CONTENT_KINDS];  // by content kind 0-5, non-zero supported
    char prefix[AVI_HEAD_PREFIX_SIZE];
    char separator;
    qmf_AviIndex* aviHandle;  // null while no index is open
    qmf_AviRcst* rcstHandle;  // null while there is no reconstructor
    avi_MediumInfo* mediumInfo;
    union {
        uint32_t state;           // the agent's state
        avi_AviStatus* pAviStatus;  // the editor's and the repairer's status object
    };
    avi_AviFileManager* pAviFileMan;
};

// The values every handle keeps; the agent and the repairer right after the head.
struct avi_HandleValues {
    int16_t defaultTzOffset;  // the index's, read when the entry cache is loaded
    uint32_t defaultValue;    // the index header value the set definition gives a new index
    uint16_t thumbFileNo;     // the index's thumbnail file record the set definition names, 0 none
    avi_EntryCache* pEntryCache;
    uint32_t modifyState;  // AVI_MODIFY_COMPLETE, AVI_MODIFY_NEED_FLUSH, anything else backup
    uint8_t modifyTimeSet;
    uint32_t modifyTime;  // seconds since 1972
    int16_t modifyTzOffset;
};

constexpr uint32_t AVI_MODIFY_COMPLETE = 0;
constexpr uint32_t AVI_MODIFY_NEED_FLUSH = 1;
constexpr uint32_t AVI_MODIFY_NEED_BACKUP = 2;

// "Modify Complete", "Need Flush" or "Need Backup".
const char* avi_head_ModifyStateStr(uint32_t modifyState);

// Fills a new handle's head and values as its creator does: the accessor's objects, the
// six support bytes, the prefix with its terminator and the separator; every index value,
// pointer and modification field zero. A null head or support array, or a prefix of more
// than 15 characters, gives AVI_ERR_INTERNAL and leaves the head untouched.
uint32_t avi_head_Init(avi_HandleHead* head, avi_HandleValues* values, CS_AviAcsr* owner,
                       CS_AviFileState* pFileState, CS_AviSetDef* setDef, const uint8_t* contSupport,
                       const char* prefix, char separator);

// The agent's head, read without a trace by the SDK's wrappers and the accessor: the file
// manager, the index object and the reconstructor or the addresses of their two fields
// (where a new one is stored), the original property file's stream and the state. A null
// agent gives none (the state: AVI_ERR_INTERNAL).
