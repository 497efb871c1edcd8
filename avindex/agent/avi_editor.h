// The editor record, for the editor's modules of this folder: the head it begins with like
// the agent and the repairer (the SDK's wrappers find its index object, reconstructor and
// file manager there), the values every handle keeps, and the members of the editor's own
// modules. avi_NewAVIndexEditor fills it.
#pragma once

#include <cstdint>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/agent/avi_handle_head.h"
#include "avindex/sdk/avi_sdk.h"

// Where the walk over the AVCHD clips stands between the accessor's steps: date folder and
// content numbers from 1 (0: not begun), the folder of the number and its clip count as the
// last step read them.
struct avi_AvchdWalk {
    uint32_t folderNumber;
    uint32_t contentNumber;  // the next clip's
    qmf_AviEntryId folder;
    uint32_t contentCount;
};

// The walk over the open groups' members: the group count read at its begin, the next group
// (from 0), the group whose members are being handed out with its key content, and its next
// member (from 0) of its count.
struct avi_GroupWalk {
    uint32_t begun;
    uint32_t groupCount;
    uint32_t nextGroup;
    qmf_AviEntryId group;
    qmf_AviEntryId keyContent;
    uint32_t nextMember;
    uint32_t memberCount;
};

struct avi_AVIndexEditor {
    avi_HandleHead head;  // first: the SDK's wrappers and the agents reach every handle through it
    avi_HandleValues values;
    // 1 after creation; reading the index sets each from its flag byte (1 when that is 0)
    uint8_t strictJudge;
    uint8_t indexFlagB;
    // the profiles registered for the set definition's rows, and the others
    uint16_t defaultProfileIndex[AVI_EDIT_PROFILE_DEFS];
    uint16_t extProfileCount;
    avi_ExtProfile extProfileData[AVI_EDIT_EXT_PROFILES];
    uint32_t state;  // the gate's: 0 idle, 10 broken, 11 ready for the MPLS file check
    uint8_t cancelRequest;  // the cancellable queries stop when it is set
    // an M2PS recording of several files under way: its parent's id {date folder, content}
    uint8_t m2psPending;
    avi_ContentPosition m2psParent;
    // the play-list edit under way
    uint32_t playListEditMode;
    uint32_t playListType;
    uint32_t playListEditFields[6];  // by the AVI_PLEDIT_ indexes below
    uint32_t* workArray;  // the accessor's, for the list operations
    uint32_t workArrayWords;
    avi_AvchdWalk avchdWalk;  // the walk over the AVCHD clips the accessor steps through
    avi_GroupWalk groupWalk;  // the walk over the open groups' members
    CS_AviLog* log;
    avi_MergeCursor merge;  // the cross-category merge from its begin to its end
    uint32_t unitLength;    // position units of one unit count, for the merge points
    avi_MergeCandidate firstCandidate;
};

// The fields of a play-list edit: the target play list and position in it (both from 1),
// where the run step reads source contents from {date folder, content}, how many points
// were handed over and the next point (from 1; 0 while none was handed over).
enum : uint32_t {
    AVI_PLEDIT_FOLDER = 0,
    AVI_PLEDIT_POSITION = 1,
    AVI_PLEDIT_SOURCE_DATE = 2,
    AVI_PLEDIT_SOURCE_CONTENT = 3,
    AVI_PLEDIT_COLLECTED = 4,
    AVI_PLEDIT_NEXT_POINT = 5,
};

// Function numbers of the editor module (1) for its log records.
constexpr uint32_t kAviEditModule = 1;

// The editor's records on its log (none: the default log): a call, a parameter, and a
// failure, whose code is returned for the caller to return.
inline void avi_edit_Trace(const avi_AVIndexEditor* editor, uint32_t function) {
    if (editor != nullptr && editor->log != nullptr)
        editor->log->LogFuncCall(kAviEditModule, function);
    else
        CS_AviLog::LogFuncCallDefault(kAviEditModule, function);
}
inline void avi_edit_Param(const avi_AVIndexEditor* editor, uint32_t item, uint32_t value) {
    if (editor != nullptr && editor->log != nullptr)
        editor->log->LogParam(kAviEditModule, item, value);
    else
        CS_AviLog::LogParamDefault(kAviEditModule, item, value);
}
inline uint32_t avi_edit_Fail(const avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    return avi_lib_LogError(editor != nullptr ? editor->log : nullptr, kAviEditModule, error, function, line);
}

// The 96-byte profile-data record of a profile id, as the common routines find it: the set
// definition's rows the editor registered, its other profiles, else the index's records.
inline uint32_t avi_edit_ProfileRecord(avi_AVIndexEditor* editor, uint16_t id, avi_ProfileRecord* record) {
    return avi_common_GetProfileRecord(editor->head.owner, editor->values.pEntryCache, editor->head.setDef,
                                       editor->defaultProfileIndex, editor->extProfileData, editor->extProfileCount,
                                       editor->log, id, record);
}

// The registrations' shared steps (avi_edit_register_ops.cpp): a failure breaking the editor
// with the original to be restored, the duration in the index's units (saturated; 4114 for a
// time base of 0), the kind's content limit, and a record's file name from the root code
// byte and the relative name.
uint32_t avi_edit_RegisterFail(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line);
uint32_t avi_edit_ScaleDuration(avi_AVIndexEditor* editor, uint32_t function, uint32_t milliseconds,
                                uint32_t* duration);
uint32_t avi_edit_GetKindLimit(uint32_t kind);
void avi_edit_SetRegFileName(const char* fileName, avi_ContentRegInfo* record);
