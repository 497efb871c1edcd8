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
class CS_AviLog;
class CS_AviFileState;
class CS_AviSetDef;
struct CS_AviSizeSpec;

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
struct avi_ContentPosition;
struct avi_AviFileManager;
struct avi_EntryCache;
struct avi_AviStatus;

// The date-times of a content on its way into the index, and the seconds since 1972 it is
// registered with: registration and the content's times less their time-zone offsets, the
// file's times as they stand, and the content creation's offset.
struct avi_ContentDateTimes {
    avi_DateTime registration;
    avi_DateTime fileCreation;
    avi_DateTime fileModification;
    avi_DateTime contentCreation;
    avi_DateTime contentModification;
};
struct avi_ContentTimes {
    uint32_t registerTime;
    uint32_t contentCreationTime;
    uint32_t contentModificationTime;
    uint32_t fileCreationTime;
    uint32_t fileModificationTime;
    int16_t timeZone;
};

// ---- file manager -------------------------------------------------------------------------

// The original property file, the backup property file and the thumbnail file must each
// exist as a file: 4113 for a folder of that name, 4103 for the first one missing.
uint32_t avi_man_CheckAviFiles(CS_AviAcsr* lib, avi_AviFileManager* manager);
// The file-handle record (the stream) of each file; null for a null manager.
qmf_AviFile* avi_man_GetOrigPropHandle(avi_AviFileManager* manager);
qmf_AviFile* avi_man_GetBkupPropHandle(avi_AviFileManager* manager);
qmf_AviFile* avi_man_GetThumPictHandle(avi_AviFileManager* manager);

// ---- agent --------------------------------------------------------------------------------

// Made by the accessor on a medium for one call, or for the play-list check from
// PrepareMplsCheck to FinishMplsCheck; it owns its entry cache, medium information and file
// manager, and the index object while one is open. Its operations answer 4105 for a null
// agent and 4114 for an API code its state does not admit.
uint32_t avi_NewAVIndexAgent(CS_AviAcsr* owner, CS_AviFileState* pFileState, CS_AviSetDef* setDef,
                             uint32_t mediumStatus, const uint8_t* contSupport, const char* prefix, char separator,
                             CS_AviLog* pLog, avi_AVIndexAgent** agent);
// Everything the agent holds closed and freed, the caller's pointer cleared; the first error.
uint32_t avi_DeleteAVIndexAgent(CS_AviAcsr* owner, avi_AVIndexAgent** agent);
uint32_t avi_agent_Dump(avi_AVIndexAgent* agent);
// A modification recorded: its time and zone, "Need Flush".
uint32_t avi_agent_SetModifyTime(avi_AVIndexAgent* agent, uint32_t time, int16_t tzOffset);
// The medium's access mode (1 read-only, 2 writable) for the agent's file objects.
uint32_t avi_agent_SetMediumStatus(avi_AVIndexAgent* agent, uint32_t status);
// The states 0-5 of the play-list check and the gate of the API codes (the operations'
// numbers) in each.
const char* avi_agent_GetStateStr(uint32_t state);
uint32_t avi_agent_GetState(avi_AVIndexAgent* agent);
uint32_t avi_agent_SetState(avi_AVIndexAgent* agent, uint32_t state);
uint32_t avi_agent_CheckState(avi_AVIndexAgent* agent, uint32_t apiCode);
uint32_t avi_agent_CheckIdleState(uint32_t apiCode);
uint32_t avi_agent_CheckAviMplsInconsistencyCheckWaitState(uint32_t apiCode);
uint32_t avi_agent_CheckAviMplsInconsistencyCheckState(uint32_t apiCode);
uint32_t avi_agent_CheckAviRealMplsInconsistencyCheckWaitState(uint32_t apiCode);
uint32_t avi_agent_CheckAviRealMplsInconsistencyCheckState(uint32_t apiCode);
uint32_t avi_agent_CheckEndMplsCheckState(uint32_t apiCode);
// The play-list check: the file state set from a file status pair (kind 0 format, 1 normal,
// 2 restore with target 1 original, 2 backup, 3 enlarge); the index opened and phase 1
// begun over a new reconstructor; its items examined in batches; phase 2 over the
// caller's item record; the result, consistent 1 when no inconsistency was found.
uint32_t avi_agent_PrepareMplsCheck(avi_AVIndexAgent* agent, uint32_t kind, uint32_t target);
uint32_t avi_agent_StartAviMplsCheck(avi_AVIndexAgent* agent, uint32_t* count);
uint32_t avi_agent_ExecAviMplsCheck(avi_AVIndexAgent* agent, uint32_t maxItems, uint32_t* done);
uint32_t avi_agent_EndAviMplsCheck(avi_AVIndexAgent* agent);
uint32_t avi_agent_StartAviRealMplsCheck(avi_AVIndexAgent* agent, uint32_t count, void** record);
uint32_t avi_agent_ExecAviRealMplsCheck(avi_AVIndexAgent* agent, uint32_t maxItems, uint32_t* done);
uint32_t avi_agent_EndAviRealMplsCheck(avi_AVIndexAgent* agent);
uint32_t avi_agent_FinishMplsCheck(avi_AVIndexAgent* agent, uint32_t* consistent);
// The index closed (its files, the object); opened by a file status pair: the property file
// the pair names read and the entry cache loaded (4104 for an index not of the expected
// shape, 4121 for a root that is not entry 1 or has not one top folder or play-list root).
uint32_t avi_agent_CloseAVIndex(avi_AVIndexAgent* agent);
uint32_t avi_agent_OpenAVIndex(avi_AVIndexAgent* agent, uint32_t kind, uint32_t target);
// The loaded cache's counts, by kind 2, 1, 0, 4, 5, 3 (play lists: kinds 2, 1).
struct avi_AgentEntryCounts {
    uint32_t contents[6];
    uint32_t dates[6];
    uint32_t playListContents[2];
    uint32_t playLists[2];
    uint32_t growthState;
    uint32_t foreignIdentifier;
};
static_assert(sizeof(avi_AgentEntryCounts) == 18 * 4);
uint32_t avi_agent_GetEntryCounts(avi_AVIndexAgent* agent, avi_AgentEntryCounts* counts);
// The first class other than 2 among the M2PS contents' profiles, 2 when none.
uint32_t avi_agent_JudgeContents(avi_AVIndexAgent* agent, uint32_t kind, uint32_t target, uint32_t* classValue);
// Whether one more content fits: 0 no growth, 1 growth with room, 2 growth without.
uint32_t avi_agent_CheckCapacity(avi_AVIndexAgent* agent, uint32_t* growthState);
uint32_t avi_agent_GetLastMovieFileInfo(avi_AVIndexAgent* agent, char* name, avi_DateTime* date);
// The property files judged (header, modification date against the dates the accessor
// recorded with its previous pair, the original compared with the backup): the new pair,
// also stored as the accessor's file state.
uint32_t avi_agent_CheckPropFiles(avi_AVIndexAgent* agent, uint32_t haveRecord, const avi_DateTime* origDate,
                                  const avi_DateTime* bkupDate, const avi_DateTime* thumbDate, uint32_t prevKind,
                                  uint32_t prevTarget, uint32_t* kind, uint32_t* target);
// Whether the files a pending file state relies on are usable (type 1 both property files,
// type 2 the original for kind 2 or the backup for kind 1): (1, 0) or (0, 0).
uint32_t avi_agent_CheckPropFileStatus(avi_AVIndexAgent* agent, uint32_t type, uint32_t kind, uint32_t* statusKind,
                                       uint32_t* statusTarget);
// The index header value of the original, the backup or both; not gated.
uint32_t avi_agent_GetHeaderValues(avi_AVIndexAgent* agent, uint32_t type, uint32_t kind, uint32_t* origValue,
                                   uint32_t* bkupValue);
uint32_t avi_agent_ComparePropFiles(avi_AVIndexAgent* agent, uint32_t* identical);
// "AVF_INFO" a folder (4103 missing) holding the three files; not gated.
uint32_t avi_agent_CheckAviFiles(avi_AVIndexAgent* agent);
// The file state acted on: type 1 the original restored from the backup, 2 the backup
// from the original (4103 without the source, 4132 without room), 3 the files enlarged
// (4119 any other); NORMAL after.
uint32_t avi_agent_RestoreAVIndex(avi_AVIndexAgent* agent, uint32_t type);
uint32_t avi_agent_RestoreOrigPropFile(avi_AVIndexAgent* agent);
uint32_t avi_agent_RestoreBkupPropFile(avi_AVIndexAgent* agent);
uint32_t avi_agent_DeleteAviFiles(avi_AVIndexAgent* agent);
// The index formatted at the local date-time with the 16-byte file identifier, by the
// agent's own writer or from the library's template (switch 0 or 1); a failure leaves
// NEED_FORMAT.
uint32_t avi_agent_CreateAVIndex(avi_AVIndexAgent* agent, const avi_DateTime* dateTime, const uint8_t* fileId);
uint32_t avi_agent_RecreateAVIndex(avi_AVIndexAgent* agent, const avi_DateTime* dateTime, const uint8_t* fileId,
                                   uint32_t templateSwitch);
// The three files closed, hidden and read-only; the first error.
uint32_t avi_agent_CloseAviFiles(avi_AVIndexAgent* agent);
// The modification times of the original and backup property files and of the thumbnail
// file.
uint32_t avi_agent_GetModTimes(avi_AVIndexAgent* agent, avi_DateTime* orig, avi_DateTime* bkup, avi_DateTime* thumb);
// The property blocks and thumbnail slots one more content needs added, the modification
// recorded ("Need Backup"); not gated.
uint32_t avi_agent_EnlargeAVIndex(avi_AVIndexAgent* agent, const avi_DateTime* dateTime);
// The original's format version; the index object stays open.
uint32_t avi_agent_GetFormatVersion(avi_AVIndexAgent* agent, uint32_t* version);

// ---- editor -------------------------------------------------------------------------------

// The editor of a writable medium, made by the accessor with the accessor's file state, set
// definition, medium status (1 read-only, 2 writable), the six content-support bytes by
// kind, the path prefix (at most 15 characters) and separator, the entry counts read for
// the medium (or none) and its log: its entry cache, index status, medium information, file
// manager of the set definition's three files and an empty index object, the original
// property file's writes registered in the backup cache, editor state 0. The SDK's wrappers
// find it as its owner's editor from then on, and the current editor is it. A failing step
// leaves nothing behind: its code, the out pointer null. 4114 for a null out pointer, set
// definition or support bytes, or a longer prefix.
uint32_t avi_NewAVIndexEditor(CS_AviAcsr* lib, CS_AviFileState* fileState, CS_AviSetDef* setDef,
                              uint32_t mediumStatus, const uint8_t* kindFlags, const char* prefix, char separator,
                              const uint32_t* entryCounts, CS_AviLog* log, avi_AVIndexEditor** editor);
// The files closed, the index object and every owned object deleted, the caller's pointer
// cleared; every step runs and the first error is the result. 4102 (all the same freed)
// while an open index has an edit waiting for its flush or backup; a null editor is 0.
uint32_t avi_DeleteAVIndexEditor(CS_AviAcsr* lib, avi_AVIndexEditor** editor);
// The medium status given to the editor's medium information, which puts every file
// object registered with it back to its first state.
uint32_t avi_edit_SetMediumStatus(avi_AVIndexEditor* editor, uint32_t status);
uint32_t avi_edit_GetAviStatus(avi_AVIndexEditor* editor, uint32_t* status, uint32_t* restore);
// Both property files' headers checked (avi_edit_ArePropFilesValid).
uint32_t avi_edit_CheckPropFiles(avi_AVIndexEditor* editor, uint32_t* valid);
// A new editor's head and values: the set definition, the six support bytes, the prefix
// with its terminator, the separator and the log; both judgement flags 1, everything else
// zero. 4114 for a null editor or support bytes, or a prefix of more than 15 characters.
uint32_t avi_edit_InitHead(avi_AVIndexEditor* editor, CS_AviSetDef* setDef, const uint8_t* contSupport,
                           const char* prefix, char separator, CS_AviLog* log);
// The current editor of the library's adapters: none while one is made and after one is
// deleted.
avi_AVIndexEditor* avi_edit_GetBlockHndl();
// Forgets the current editor; the value given back.
uint32_t avi_edit_ClearBlockHndl(uint32_t value);
void avi_edit_SetBlockHndl(avi_AVIndexEditor* editor);
// The editor state the gate reads (AVI_ERR_NULL_HANDLE for no editor).
uint32_t avi_edit_GetState(avi_AVIndexEditor* editor);
// An edit recorded: its time and zone, "Need Flush" (4105 for no editor).
uint32_t avi_edit_SetModifyTime(avi_AVIndexEditor* editor, uint32_t seconds, int16_t timeZoneOffset);
// The index's second judgement flag as the editor keeps it; 0 for no editor.
uint8_t avi_edit_GetIndexFlagB(avi_AVIndexEditor* editor);
// A value of the process the accessor keeps while it holds an editor; the library reads
// nothing of it. The set gives the value back.
uint32_t avi_edit_SetAcsrValue(uint32_t value);
uint32_t avi_edit_GetAcsrValue();
uint32_t avi_edit_ReturnZero();
// The cancel request the cancellable queries look at (4105 for no editor; no editor has
// none).
uint32_t avi_edit_SetCancelFlag(avi_AVIndexEditor* editor);
uint32_t avi_edit_ClearCancelFlag(avi_AVIndexEditor* editor);
bool avi_edit_IsCancelRequested(avi_AVIndexEditor* editor);
// Mode 1 makes the editor ready for the MPLS file check (state 11); another mode 4119, the
// state kept.
uint32_t avi_edit_BeginMplsFileCheck(avi_AVIndexEditor* editor, uint32_t mode);
// The play-list edit forgotten (its mode 0, its play-list type 7, the point list in the
// accessor's work array zeroed) and the editor idle; admitted in every state but the
// broken one, nothing written.
uint32_t avi_edit_EndPlayListEdit(avi_AVIndexEditor* editor);

// ---- editor: group edits ----------------------------------------------------------------
// Each opens the original property file for writing and takes the edit's local date-time;
// a success records the edit at that time, a failure after the state gate sets the
// accessor's file state to NEED_ORIGINAL_RESTORE and breaks the editor (state 10). All but
// the pair record answer a refused argument (4119) as 4114.
// A movie's pair record (words 8 and 9 its two flags; without both nothing is done) stored
// at the movie's modification time, the movie made a member of the group holder (made
// with type code 8 under the group folder when the cache has none). Kinds 1 and 2.
struct avi_ContentPosition;
uint32_t avi_edit_SetContentPairRecord(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId,
                                       const avi_DateTime* dateTime, const uint32_t* pairRecord);
// A new group of type code 7 under the group folder, made at the first date-time.
uint32_t avi_edit_NewCode7Group(avi_AVIndexEditor* editor, const avi_DateTime* groupTime, const avi_DateTime* editTime,
                                qmf_AviEntryId* group);
uint32_t avi_edit_SetEntryAttr7(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t value,
                                const avi_DateTime* dateTime);
uint32_t avi_edit_SetEntryGroupId(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t value,
                                  const avi_DateTime* dateTime);
// A group's (kind 5) relations to entries no longer its members removed, from the last;
// none is no edit.
uint32_t avi_edit_PruneGroupRelations(avi_AVIndexEditor* editor, qmf_AviEntryId group, const avi_DateTime* dateTime);
// Every relation to the entry (kind 17) removed; a group without relations 4119.
uint32_t avi_edit_RemoveGroupRelation(avi_AVIndexEditor* editor, qmf_AviEntryId group, qmf_AviEntryId entry,
                                      const avi_DateTime* dateTime);
// The member made the newest relation: the last relation and those to the member removed,
// the member added. 4114 when it is no member.
uint32_t avi_edit_TouchGroupRelation(avi_AVIndexEditor* editor, qmf_AviEntryId group, qmf_AviEntryId member,
                                     const avi_DateTime* dateTime);
// The members removed from the last, then the group deleted; a group without reference
// items 4119.
uint32_t avi_edit_DeleteGroupWithMembers(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, qmf_AviEntryId group);

// ---- editor: play-list bodies and typed lists ----------------------------------------------
// The play-list entry: the root's single play-list child (none 4104, several 4121) and,
// among that top's play-list children, the first whose type byte is 144; 0 for none.
uint32_t avi_edit_GetPlayListEntry(avi_AVIndexEditor* editor, qmf_AviEntryId* entry);
// Body n (from 1) of the play-list entry: its play-list child n; 0 when there is none.
uint32_t avi_edit_GetPlayListBody(avi_AVIndexEditor* editor, uint32_t bodyNumber, qmf_AviEntryId* body);
// The kind code and size hint of typed-list type 0 to 8 (above 8: 4119).
uint32_t avi_edit_GetListKindCode(avi_AVIndexEditor* editor, uint32_t listType, uint32_t* kindCode,
                                  uint32_t* sizeHint);
// The edits of a play-list body run the frame of the group edits (the errors come back as
// they are); a body number without its body is refused with 4119.
uint32_t avi_edit_ClearPlayListBody(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber);
// A sub-item for a body: its type byte (stored as 1 when it is not 0) and its value.
struct avi_PlayListSubItem {
    uint8_t typeByte;
    uint32_t value;
};
uint32_t avi_edit_AddPlayListSubItem(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber,
                                     const avi_PlayListSubItem* subItem, uint32_t* result);
// The state description is converted for the index with the edit's time and zone.
uint32_t avi_edit_SetPlayListState(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber,
                                   const void* stateDescription);
// Body n made sure of and prepared from the index's play-list template 1; body 0 is 4119.
uint32_t avi_edit_PreparePlayListBody(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber);
// A new item of typed list 0 to 8 at the position, made at time A (the list's key, and the
// lists' root, made first when the cache has none), its second time B; the edit recorded
// at B. A type above 8 is refused (4114, like the group edits).
uint32_t avi_edit_NewTypedListItem(avi_AVIndexEditor* editor, uint32_t listType, uint32_t position,
                                   const avi_DateTime* dateTimeA, const avi_DateTime* dateTimeB, qmf_AviEntryId* item);
uint32_t avi_edit_DumpAVIndexEditor(avi_AVIndexEditor* editor);

// ---- editor: profiles and registration records --------------------------------------------
// A content's profile is the 16-bit id (from 1) of a 96-byte profile-data record under the
// index's profile information entry. The editor registers a set-definition row's block the
// first time a content needs it and keeps the id: as the row's default id, or beside it
// in a table of at most 32 other ids with their blocks.
constexpr uint32_t AVI_EDIT_PROFILE_DEFS = 45;  // rows of the set definition's profile table
constexpr uint32_t AVI_EDIT_EXT_PROFILES = 32;
constexpr uint32_t AVI_PROFILE_DATA_SIZE = 96;
struct avi_ExtProfile {
    uint16_t id;
    uint8_t data[AVI_PROFILE_DATA_SIZE];
};
// What the accessor tells of a movie: eight attribute words (and a ninth not compared) and
// an attribute byte that pick its profile row, its duration in milliseconds, the seamless
// flag and its size.
struct avi_MovieDescription {
    uint32_t attributes[9];
    uint8_t attributeByte;
    uint32_t duration;
    uint32_t seamless;
    uint64_t dataSize;
};
// Of a still: its two dimensions (each within 16 bits) and its size.
struct avi_StillDescription {
    uint32_t width;
    uint32_t height;
    uint64_t dataSize;
};
// A content on its way into the index. Register types: 0 ordinary, 1 and 2 without a file
// name (1 also by the unnamed creations), 2 a multi-file recording's parent, 3 one of its
// parts; 3 and 4 leave the cache's last entries and counts alone.
constexpr uint32_t AVI_REL_NAME_SIZE = 22;
struct avi_ContentRegInfo {
    uint32_t kind;
    uint32_t regType;
    uint16_t profileId;
    uint8_t rootCode;
    char relName[AVI_REL_NAME_SIZE];
    uint64_t dataSize;
    uint32_t duration;  // in the index's time units
    uint32_t seamless;
};

// The row's block added to the profile information entry (the default flag clear: with bit
// 0x10 of its word at byte 24 inverted); the id is the former record count plus one.
// 4114 for a row past the table or a full table (0xFFFF records), 4104 without a profile
// information entry in the cache.
uint32_t avi_edit_AddProfileData(avi_AVIndexEditor* editor, uint32_t definitionNumber, uint16_t* id,
                                 uint8_t defaultFlag);
// The first movie row whose attributes and format value match, registered when it has no id
// yet; 4119 for none.
uint32_t avi_edit_FindMovieProfile(avi_AVIndexEditor* editor, const avi_MovieDescription* description,
                                   uint32_t formatValue, uint16_t* id);
// The registration records of a movie (kind 1; the file name is the root code byte followed
// by the name relative to the root folder, not read for register type 2) and of a still.
uint32_t avi_edit_MakeMovieRegInfo(avi_AVIndexEditor* editor, const avi_MovieDescription* description,
                                   const char* fileName, uint32_t registerType, avi_ContentRegInfo* record);
uint32_t avi_edit_MakeStillRegInfo(avi_AVIndexEditor* editor, const avi_StillDescription* description,
                                   const char* fileName, avi_ContentRegInfo* record);
// The registration times of a content from its five date-times; the first conversion that
// fails ends it with its error. The editor gives the log (none is no error).
uint32_t avi_edit_MakeContentTimes(avi_AVIndexEditor* editor, const avi_ContentDateTimes* dateTimes,
                                   avi_ContentTimes* times);
// The same from date-times passed apart: the content's creation and modification adjacent.
uint32_t avi_edit_MakeTimes(avi_AVIndexEditor* editor, const avi_DateTime* registration,
                            const avi_DateTime contentCreationAndModification[2], const avi_DateTime* fileCreation,
                            const avi_DateTime* fileModification, avi_ContentTimes* times);
// A row's default id (0 not registered); 4114 for no editor or a row past the table.
uint32_t avi_edit_GetDefaultProfileIndex(avi_AVIndexEditor* editor, uint32_t definitionNumber, uint16_t* id);
uint32_t avi_edit_SetDefaultProfileIndex(avi_AVIndexEditor* editor, uint32_t definitionNumber, uint16_t id);
// Every default id and the table of the others forgotten.
uint32_t avi_edit_ClearProfileIndex(avi_AVIndexEditor* editor);
// A registered profile's two dimensions and aspect (0 4:3, 1 16:9, 3 not known); valid 1
// unless the aspect is not known. Id 0 is no profile: valid 0, nothing read.
uint32_t avi_edit_GetProfileData(avi_AVIndexEditor* editor, uint16_t profileId, uint8_t* validFlag,
                                 uint32_t* firstDimension, uint32_t* secondDimension, uint32_t* aspect);

// ---- editor: content registration ---------------------------------------------------------
// A content made an entry of its kind's category folder (made with the top folder when the
// index has none) in the date folder of its date: in date-folder mode 0 the last one when
// the date is the last folder's, else a new one appended; in mode 1 the folders and the
// content placed by time. The entry id is the date folder's number in the category and the
// content's in the date folder, each from 1; the flag tells a new date folder. 4119 for a
// kind past 5, another mode, or the seamless flag on a kind other than M2PS.
uint32_t avi_edit_RegisterContent(avi_AVIndexEditor* editor, const avi_ContentRegInfo* record, const avi_DateTime* date,
                                  const avi_ContentTimes* times, uint32_t dateFolderMode, qmf_AviEntryId* contentEntry,
                                  avi_ContentPosition* entryId, uint8_t* newDateFolder);
// The content entry in a date folder held already, with the cache's last entries and counts;
// its number is the folder's content count after it.
uint32_t avi_edit_NewContentEntry(avi_AVIndexEditor* editor, const avi_ContentRegInfo* record, const avi_DateTime* date,
                                  const avi_ContentTimes* times, uint32_t registerType, qmf_AviEntryId dateFolder,
                                  uint8_t newDateFolder, qmf_AviEntryId* contentEntry, uint32_t* contentNumber);
// The kind's category folder (kind 8: the MPLS folder) made when the cache has none.
uint32_t avi_edit_PrepareCategoryFolder(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentTimes* times);
// The contents of a date folder: AVCHD counts its play-list entries, the others their contents.
uint32_t avi_edit_GetFolderContentCount(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId dateFolder,
                                        uint32_t* count);

// ---- editor: content registration operations --------------------------------------------
// A complete recording profile as a recorder describes it: video and audio, each three
// 8-bit values, the codec tag ('avc1', 'mp4v', ...) and its 32-bit values (video: the
// second a flags word, the fifth and sixth the average and maximum frame rate, the seventh
// the picture size, width high; audio: the fifth the sampling rate, the sixth the channel
// count). Stored as one 96-byte profile-data block.
struct avi_Profile {
    uint8_t video8[3];
    uint32_t videoTag;
    uint32_t video[8];
    uint8_t audio8[3];
    uint32_t audioTag;
    uint32_t audio[6];
};
constexpr uint32_t AVI_CODEC_AVC = 0x61766331;    // 'avc1'
constexpr uint32_t AVI_CODEC_MPEG4 = 0x6D703476;  // 'mp4v'
// An MP4 movie: the movie's description and whether its video is AVC.
struct avi_Mp4Description {
    avi_MovieDescription movie;
    uint8_t avcFlag;
};
// The profile's id: a set-definition row's (registered the first time), one of the
// editor's other ids, a record of the index's table, else a new record (kept beside the
// rows' ids while there is room for 32).
uint32_t avi_edit_FindOrAddProfile(avi_AVIndexEditor* editor, const avi_Profile* profile, uint16_t* profileId);
// A new file registered: the content of its kind (a still 0, plain 3, MP4 4 or 5 by the AVC
// flag or the video tag) with the profile of its description, refused with 4129 when the
// medium does not keep the kind or its count reached the kind's limit. Date-folder mode 1
// (placed by time) but for the two "InFolder" forms (mode 0: the last folder of the day). The
// content's entry, id and whether a date folder was made come back; the edit waits for the
// flush. A failure breaks the editor and asks for the original's restore; no predefined
// profile of the description answers 4119 and leaves both states alone.
uint32_t avi_edit_RegisterMP4Content(avi_AVIndexEditor* editor, const avi_Mp4Description* description,
                                     const char* fileName, const avi_ContentDateTimes* dateTimes,
                                     qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId, uint8_t* newDateFolder);
uint32_t avi_edit_RegisterImportMP4Content(avi_AVIndexEditor* editor, const char* fileName, uint64_t dataSize,
                                           uint32_t duration, const avi_ContentDateTimes* dateTimes,
                                           const avi_Profile* profile, qmf_AviEntryId* contentEntry,
                                           avi_ContentPosition* entryId, uint8_t* newDateFolder);
uint32_t avi_edit_RegisterDCFContent(avi_AVIndexEditor* editor, const avi_StillDescription* description,
                                     const char* fileName, const avi_ContentDateTimes* dateTimes,
                                     qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId, uint8_t* newDateFolder);
uint32_t avi_edit_RegisterDCFContentInFolder(avi_AVIndexEditor* editor, const avi_StillDescription* description,
                                             const char* fileName, const avi_ContentDateTimes* dateTimes,
                                             qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                             uint8_t* newDateFolder);
uint32_t avi_edit_RegisterImportDCFContent(avi_AVIndexEditor* editor, const char* fileName, uint64_t dataSize,
                                           const avi_ContentDateTimes* dateTimes, const avi_Profile* profile,
                                           qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                           uint8_t* newDateFolder);
uint32_t avi_edit_RegisterImportDCFContentInFolder(avi_AVIndexEditor* editor, const char* fileName, uint64_t dataSize,
                                                   const avi_ContentDateTimes* dateTimes, const avi_Profile* profile,
                                                   qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                                   uint8_t* newDateFolder);
uint32_t avi_edit_RegisterPlainContent(avi_AVIndexEditor* editor, uint64_t dataSize, const char* fileName,
                                       const avi_ContentDateTimes* dateTimes, qmf_AviEntryId* contentEntry,
                                       avi_ContentPosition* entryId, uint8_t* newDateFolder);

// ---- backup cache of the property file ----------------------------------------------------
// The byte ranges written to the original property file during an edit, as many of their
// bytes as fit kept, laid over a block the accessor hands over and hung in the original's
// stream record; the flush writes exactly those ranges into the backup. The block holds the
// 24-byte header, indexTblLen rows of 12 bytes, bufferLen slots of bufferSize bytes and a
// forward buffer of bufferSize bytes; the tables are placed by their offsets from the
// block's start, so the sizes are the same on every machine.

struct avi_DataPos {
    uint32_t offset;       // in the original property file
    uint32_t size;
    uint16_t bufferIndex;  // the slot holding the bytes; bufferLen or more: not kept
};
static_assert(sizeof(avi_DataPos) == 12);

struct avi_BackupCache {
    uint16_t indexTblLen;
    uint16_t bufferLen;
    uint32_t bufferSize;           // bytes a slot; the largest write that can be registered
    uint32_t indexTblOffset;       // the rows
    uint8_t overflowIndexTblLen;   // 1: a write found no free row; the flush copies the whole file
    uint16_t nextRegIndex;         // rows in use
    uint32_t bufferTblOffset;      // the first slot
    uint32_t forwardBufferOffset;  // right after the last slot
};
static_assert(sizeof(avi_BackupCache) == 24);

// Lays a cache over the block and hangs it in the stream record; 4114 for a null record or
// block, a zero row count or slot size, more than 65535 rows, or a block too small for
// one slot and the forward buffer.
uint32_t avi_bkcache_NewBackupCache(qmf_AviFile* origPropFile, void* cache, uint32_t cacheSize,
                                    uint32_t indexTblLen, uint32_t bufferSize);
// Unhooks the cache (the block stays the caller's).
uint32_t avi_bkcache_DeleteBackupCache(qmf_AviFile* origPropFile);

// The other operations, under their own names and arguments; until each module is built
// each answers AVI_ERR_INTERNAL (a getter of an object gives none, a yes/no question no).

// ---- agent: the handles of its head (none for a null agent; its state AVI_ERR_INTERNAL) ----
avi_AviFileManager* avi_agent_GetAviFileMan(avi_AVIndexAgent* agent);
void* avi_agent_GetAviHandle(avi_AVIndexAgent* agent);
void** avi_agent_GetAviHandleAddr(avi_AVIndexAgent* agent);
uint32_t avi_agent_GetCurState(avi_AVIndexAgent* agent);
void* avi_agent_GetOrigPropHandle(avi_AVIndexAgent* agent);
void* avi_agent_GetRcstHandle(avi_AVIndexAgent* agent);
void** avi_agent_GetRcstHandleAddr(avi_AVIndexAgent* agent);

// ---- entry cache ----------------------------------------------------------------------
// The handles and counters of an open index (kinds 0-5; a getter of another kind gives 0, a
// setter 4114), the nine typed lists, the group slots and the MPLS entries with their marks.
// Made with the MPLS list's capacity and the three list capacities of the set definition's
// size record (its words 2 to 5) and, when given, the 14 counts of an entry-count record
// (contents of kinds 2, 1, 0, 4, 5, 3, dates of the same kinds, play-list contents of 2 and 1).
uint32_t avi_cache_NewEntryCache(CS_AviAcsr* owner, avi_EntryCache** cache, CS_AviLog* log,
                                 const uint32_t* entryCounts, const CS_AviSizeSpec* sizeSpec);
uint32_t avi_cache_InitEntryCache(avi_EntryCache* pEntryCache, CS_AviLog* pLog);
uint32_t avi_cache_AppendMplsEntry(avi_EntryCache* cache, uint32_t entry, uint32_t i1, uint32_t markCount);
uint32_t avi_cache_SetGroupSlot(avi_EntryCache* cache, uint32_t entry, uint32_t slot, uint32_t extraNumber);
uint32_t avi_cache_SetListKey(avi_EntryCache* cache, uint32_t key, uint32_t n);
uint32_t avi_cache_GetListCapacity(avi_EntryCache* cache, uint32_t n);
uint32_t avi_cache_AddListItem(avi_EntryCache* cache, uint32_t key, uint32_t item);
uint32_t avi_cache_DeleteEntryCache(CS_AviAcsr* owner, avi_EntryCache** cache);
uint32_t avi_cache_SetEntryNum(avi_EntryCache* cache, const uint32_t* entryCounts);
uint32_t avi_cache_DumpEntryCache(avi_EntryCache* cache);
uint32_t avi_cache_IsAfterLastFolderDate(avi_EntryCache* cache, uint32_t kind, const avi_DateTime* date);
uint32_t avi_cache_SetWorkList(avi_EntryCache* cache, void* list, uint32_t count);
uint32_t avi_cache_CountGroupSlots(avi_EntryCache* cache, uint32_t folder);
uint32_t avi_cache_GetGroupSlotByOrder(avi_EntryCache* cache, uint32_t folder, uint32_t n, uint32_t* entry, uint32_t* slotNumber, uint32_t* extraNumber);
uint32_t avi_cache_GetGroupSlotNo(avi_EntryCache* cache, uint32_t entry, uint32_t* slot);
uint32_t avi_cache_GetGroupExtraNo(avi_EntryCache* cache, uint32_t entry, uint32_t* value);
uint32_t avi_cache_ForgetGroupEntry(avi_EntryCache* cache, uint32_t entry);
uint32_t avi_cache_GetListKey(avi_EntryCache* cache, uint32_t n);
uint32_t avi_cache_ClearListKey(avi_EntryCache* cache, uint32_t n);
uint32_t avi_cache_CountLists(avi_EntryCache* cache);
uint32_t avi_cache_GetListNo(avi_EntryCache* cache, uint32_t key, uint32_t* n);
uint32_t avi_cache_GetListItem(avi_EntryCache* cache, uint32_t key, uint32_t index);
uint32_t avi_cache_GetListItemCount(avi_EntryCache* cache, uint32_t key);
uint32_t avi_cache_FindListItem(avi_EntryCache* cache, uint32_t item, uint32_t* listNumber, uint32_t* index);
uint32_t avi_cache_RemoveListItem(avi_EntryCache* cache, uint32_t n, uint32_t item);
uint32_t avi_cache_AddMark(avi_EntryCache* cache, uint32_t entry, uint32_t* markNumber);
uint32_t avi_cache_RemoveMark(avi_EntryCache* cache, uint32_t entry);
uint32_t avi_cache_GetNextMarkNo(avi_EntryCache* cache, uint32_t entry, uint32_t* number);
uint32_t avi_cache_GetMarkBase(avi_EntryCache* cache, uint32_t entry, uint32_t* sum);
uint32_t avi_cache_FindMarkOwner(avi_EntryCache* cache, uint32_t markNumber, uint32_t* entry, uint32_t* numberWithinThe);
uint32_t avi_cache_GetMplsEntryPos(avi_EntryCache* cache, uint32_t entry, uint32_t* position, uint32_t* markCount);
uint32_t avi_cache_GetMplsEntryAt(avi_EntryCache* cache, uint32_t position, uint8_t* existsFlag, uint32_t* entry);
uint32_t avi_cache_GetMplsEntryNum(avi_EntryCache* cache, uint32_t* number);
uint32_t avi_cache_ClearLastFolderDate(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_ClearListRoot(avi_EntryCache* cache);
uint32_t avi_cache_ClearWorkList(avi_EntryCache* cache);
uint32_t avi_cache_DecContentNum(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_DecDateNum(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetCategoryFolder(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetContentNum(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetDateNum(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetFolderOfList(avi_EntryCache* cache, uint32_t kind, uint32_t listKind);
uint32_t avi_cache_GetGroupFolder(avi_EntryCache* cache);
uint32_t avi_cache_GetGroupHolder(avi_EntryCache* cache);
uint32_t avi_cache_GetGrowthState(avi_EntryCache* cache);
uint32_t avi_cache_GetLastContent(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetLastDateFolder(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetLastMovie(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetListRoot(avi_EntryCache* cache);
uint32_t avi_cache_GetMplsFolder(avi_EntryCache* cache);
uint32_t avi_cache_GetNumOfList(avi_EntryCache* cache, uint32_t kind, uint32_t listKind);
uint32_t avi_cache_GetPlaylistCategoryFolder(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetPlaylistContentNum(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetPlaylistFolder(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetPlaylistNum(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_GetProfileInfo(avi_EntryCache* cache);
uint32_t avi_cache_GetPropFilesValid(avi_EntryCache* cache);
void* avi_cache_GetWorkList(avi_EntryCache* cache);
uint32_t avi_cache_GetWorkListCount(avi_EntryCache* cache);
uint32_t avi_cache_IncContentNum(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_IncDateNum(avi_EntryCache* cache, uint32_t kind);
uint32_t avi_cache_IsCategoryFolder(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_IsContentNum(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_IsDateNum(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_IsLastContent(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_IsLastDateFolder(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_IsLastFolderDate(avi_EntryCache* cache, uint32_t kind, const avi_DateTime* date);
uint32_t avi_cache_IsMplsFolder(avi_EntryCache* cache, uint32_t value);
uint32_t avi_cache_IsPlaylistFolder(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_IsProfileInfo(avi_EntryCache* cache, uint32_t value);
uint32_t avi_cache_SetCategoryFolder(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_SetContentNum(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_SetDateNum(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_SetGroupFolder(avi_EntryCache* cache, uint32_t value);
uint32_t avi_cache_SetGroupHolder(avi_EntryCache* cache, uint32_t value);
uint32_t avi_cache_SetGrowthState(avi_EntryCache* cache, uint32_t value);
uint32_t avi_cache_SetLastContent(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_SetLastDateFolder(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_SetLastFolderDate(avi_EntryCache* cache, uint32_t kind, const avi_DateTime* date);
uint32_t avi_cache_SetLastMovie(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_SetListRoot(avi_EntryCache* cache, uint32_t value);
uint32_t avi_cache_SetMplsFolder(avi_EntryCache* cache, uint32_t value);
uint32_t avi_cache_SetPlaylistCategoryFolder(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_SetPlaylistContentNum(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_SetPlaylistFolder(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_SetPlaylistNum(avi_EntryCache* cache, uint32_t kind, uint32_t value);
uint32_t avi_cache_SetProfileInfo(avi_EntryCache* cache, uint32_t value);
uint32_t avi_cache_SetPropFilesValid(avi_EntryCache* cache, uint32_t value);

// ---- file manager of the medium's index files ---------------------------------------------
// The root folder, "AVF_INFO" and in it the three files, at prefix, separator, "AVF_INFO",
// separator, name; paths past 99 characters are cut, a root path of 100 or more refused.
// A null manager gives 4114 and a null file, path or handle.
struct avi_MediumInfo;
struct avi_FileObject;
class CS_AviFileState;
uint32_t avi_man_NewAviFileManager(CS_AviAcsr* lib, avi_MediumInfo* mediumInfo, CS_AviFileState* pFileState,
                                   CS_AviLog* log, const char* prefix, char separator, const char* origPropFileName,
                                   const char* bkupPropFileName, const char* thumPictFileName,
                                   avi_AviFileManager** pAviFileMan);
// Every step runs; the first error. The caller's pointer cleared.
uint32_t avi_man_DeleteAviFileManager(CS_AviAcsr* lib, avi_AviFileManager** manager);
uint32_t avi_man_InitAviFileManager(avi_AviFileManager* manager, avi_MediumInfo* mediumInfo,
                                    CS_AviFileState* pFileState, CS_AviLog* log);
avi_FileObject* avi_man_GetOrigPropFile(avi_AviFileManager* manager);
avi_FileObject* avi_man_GetBkupPropFile(avi_AviFileManager* manager);
const char* avi_man_GetRootPath(avi_AviFileManager* manager);
const char* avi_man_GetAviInfoPath(avi_AviFileManager* manager);
const char* avi_man_GetOrigPropPath(avi_AviFileManager* manager);
const char* avi_man_GetBkupPropPath(avi_AviFileManager* manager);
const char* avi_man_GetThumPictPath(avi_AviFileManager* manager);
// Existence, size, and the file's other and modification times.
uint32_t avi_man_GetOrigPropFileInfo(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t* exists, uint64_t* size,
                                     qmf_AviPathDateTime* date1, qmf_AviPathDateTime* date2);
uint32_t avi_man_GetBkupPropFileInfo(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t* exists, uint64_t* size,
                                     qmf_AviPathDateTime* date1, qmf_AviPathDateTime* date2);
uint32_t avi_man_GetThumPictFileInfo(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t* exists, uint64_t* size,
                                     qmf_AviPathDateTime* date1, qmf_AviPathDateTime* date2);
// 1 for a folder "AVF_INFO"; 4112 for a file of that name.
uint32_t avi_man_CheckAviInfoDir(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t* exists);
// The modification times of original, backup and thumbnail file; zeros for one absent.
uint32_t avi_man_GetModTimes(CS_AviAcsr* lib, avi_AviFileManager* manager, avi_DateTime* orig, avi_DateTime* bkup,
                             avi_DateTime* thum);
// The attribute set on (cleared from) each of the three files that exist, "AVF_INFO" last
// where it is set; skipped on a read-only medium.
uint32_t avi_man_SetHidden(CS_AviAcsr* lib, avi_AviFileManager* manager);
uint32_t avi_man_SetReadOnly(CS_AviAcsr* lib, avi_AviFileManager* manager);
uint32_t avi_man_ClearReadOnly(CS_AviAcsr* lib, avi_AviFileManager* manager);
// The property file of the file state: the original for NORMAL and NEED_ORIGINAL_RESTORE,
// the backup for NEED_BACKUP_RESTORE, none (0) for the others.
uint32_t avi_man_OpenCurPropFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t forWrite);
uint32_t avi_man_SetOrigPropFileOpen(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t forWrite);
uint32_t avi_man_OpenBkupPropFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t forWrite);
uint32_t avi_man_OpenThumPictFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t forWrite);
uint32_t avi_man_CloseAviFiles(avi_AviFileManager* manager);
uint32_t avi_man_CloseOrigPropFile(avi_AviFileManager* manager);
uint32_t avi_man_CloseBkupPropFile(avi_AviFileManager* manager);
uint32_t avi_man_CloseThumPictFile(avi_AviFileManager* manager);
// A new closed file of the 32-bit length in place of the old one.
uint32_t avi_man_CreateOrigPropFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t length, uint32_t highWord);
uint32_t avi_man_CreateBkupPropFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t length, uint32_t highWord);
uint32_t avi_man_CreateThumPictFile(CS_AviAcsr* lib, avi_AviFileManager* manager, uint32_t length, uint32_t highWord);
// The folder "AVF_INFO" made, a file of that name removed first; a folder there is kept.
uint32_t avi_man_CreateAviInfoDir(CS_AviAcsr* lib, avi_AviFileManager* manager);
uint32_t avi_man_DeleteAviFiles(CS_AviAcsr* lib, avi_AviFileManager* manager);
uint32_t avi_man_DumpAviFileManager(avi_AviFileManager* manager);
uint32_t avi_man_GetLastMovieFileInfo(CS_AviAcsr* owner, CS_AviLog* pLog, char* name, avi_DateTime* date);

// ---- backup cache of the property file, its other operations -------------------------------
// The registration switch of a stream record (1: writes are registered) and its saved copy;
// 4114 for a null record.
uint32_t avi_bkcache_BkupCacheOn(qmf_AviFile* fd);
uint32_t avi_bkcache_BkupCacheOff(qmf_AviFile* fd);
uint32_t avi_bkcache_SaveSwitch(qmf_AviFile* fd);
uint32_t avi_bkcache_RestoreSwitch(qmf_AviFile* fd);
// One write of size bytes at offset, registered before the data goes to the file: 0 without
// a cache or once the rows ran out (the flush then copies the whole file); 4126 for a write
// larger than a slot or an inconsistent row count.
uint32_t avi_bkcache_RegisterWrite(qmf_AviFile* fd, uint32_t offset, uint32_t size, const void* data);
// The registered ranges of the original (src) written into the backup (dst), rows other
// than offset 0 and those with bit 11 set first; the whole file after an overflow. The rows
// are cleared on success and kept on a failure. 4102 without a cache, 4114 with no rows.
uint32_t avi_bkCache_FlushBackupCache(qmf_AviFile* dst, qmf_AviFile* src);
// The first length bytes of the original (the whole of it with wholeFile) copied into the
// backup, and the rows cleared; 4102 without a cache.
uint32_t avi_bkCache_CopyOrgPropFile(qmf_AviFile* dst, qmf_AviFile* src, uint32_t wholeFile, uint32_t length);
avi_BackupCache* avi_bkcache_GetBackupCache(qmf_AviFile* fd);
void avi_bkcache_SetBackupCache(qmf_AviFile* fd, avi_BackupCache* cache);
void avi_bkcache_SetSwitch(qmf_AviFile* fd, uint8_t value);
void avi_bkcache_ClearIndex(qmf_AviFile* fd);
// The row of the offset, or the place a new row for it goes (found 0).
uint32_t avi_bkcache_SearchIndex(qmf_AviFile* fd, uint32_t offset, uint32_t* found);
bool avi_bkcache_IsOverRegistered(qmf_AviFile* fd);
bool avi_bkcache_NeedsSourceRead(qmf_AviFile* fd);

// ---- common routines ------------------------------------------------------------------------
// Shared by the agent, the editor and the repairer; their failures are recorded under
// module 9. Kinds 0 DCF, 1 M2PS, 2 AVCHD, 3 LMODE, 4 MP4-MPEG4, 5 MP4-AVC; list kind 0 the
// date folders and their contents, 1 the play lists and their items.

// A library status of the file or memory port as the SDK's code (0x8001-0x8028).
uint32_t avi_common_ConvErrorCode(uint32_t status);
bool avi_common_IsAdapterError(uint32_t code);
// 0 for kinds 0-5, else 4119.
uint32_t avi_common_CheckKind(uint32_t kind);

// The fourteen fields of a flag word, least significant first: flag 1, flag 2, value 3 (2
// bits), value 4 (4), flag 5, value 6 (3), value 7 (4), flag 8, value 9 (3), value 10 (4),
// flag 11, flag 12, value 13 (2), value 14 (4). Packing keeps each field's own bits.
struct avi_FlagRecord {
    uint8_t field[14];
};
uint32_t avi_common_PackFlags(const avi_FlagRecord* record, uint32_t* flags);
uint32_t avi_common_UnpackFlags(uint32_t flags, avi_FlagRecord* record);
// Eight 4-bit values: in the word value k at bits 4k-4k+3; in the byte form byte i holds
// value 2i in its low and value 2i+1 in its high nibble.
uint32_t avi_common_UnpackNibbles(const uint8_t bytes[4], uint8_t values[8]);
uint32_t avi_common_PackNibbles(const uint8_t values[8], uint32_t* nibbles);

// An entry's attribute record as the index keeps it: the absence mask (bit 0 part E, 1 A,
// 2 C, 3 B, 4 D), the time stamp it was written for, parts A and C as flag records, B and D
// in nibble byte form, E a value; and as its callers get it, each part present or not.
struct avi_StoredAttr {
    uint16_t absentMask;
    uint32_t timeStamp;
    avi_FlagRecord partA;
    avi_FlagRecord partC;
    uint8_t partB[4];
    uint8_t partD[4];
    uint32_t partE;
};
struct avi_AttrPart {
    uint8_t present;
    uint32_t value;
};
struct avi_AttrExchange {
    avi_AttrPart a, b, c, d, e;  // A and C flag words, B and D nibble words, E the value
};
constexpr uint16_t AVI_ATTR_ABSENT_E = 0x01, AVI_ATTR_ABSENT_A = 0x02, AVI_ATTR_ABSENT_C = 0x04,
                   AVI_ATTR_ABSENT_B = 0x08, AVI_ATTR_ABSENT_D = 0x10;
uint32_t avi_common_AttrToExchange(const avi_StoredAttr* stored, avi_AttrExchange* exchange);
// The parts of the exchange form back in the stored form's pieces; any null argument 4114.
uint32_t avi_common_ExchangeToAttr(const avi_AttrExchange* exchange, uint16_t* mask, avi_FlagRecord* a,
                                   uint8_t b[4], avi_FlagRecord* c, uint8_t d[4], uint32_t* e);
// The entry's attribute record when it was written at the entry's modification time; every
// part absent otherwise.
uint32_t avi_common_GetEntryAttr(CS_AviAcsr* lib, CS_AviLog* log, qmf_AviEntryId entry, avi_AttrExchange* exchange);
// An attribute record in the exchange form (a registration's additional information, a
// divided half's extra block) as the 104-byte record the registrar writes into block 204h
// (qmf_AviRcstExt3): the absence mask, parts A and C as flag fields, B and D as their eight
// digits, E; an absent part 0. A presence byte other than 0 and 1: 4119 with the record
// untouched; a missing argument 4114. Failures are recorded as function 11.
uint32_t avi_common_ToLibAdditionalInfo(CS_AviLog* log, const avi_AttrExchange* exchange, qmf_AviRcstExt3* record);
// The entry's creation and modification dates in its time zone.
uint32_t avi_common_GetEntryDates(CS_AviAcsr* lib, CS_AviLog* log, int16_t defaultTz, qmf_AviEntryId entry,
                                  avi_DateTime dates[2]);
// The entry's time-zone offset: the default for none stored or 0x7FFF, 0 for 0x8000.
uint32_t avi_common_GetEntryTzOffset(CS_AviAcsr* lib, int16_t defaultTz, qmf_AviEntryId entry, int16_t* tz);

// A profile's record (avi_ProfileRecord, its 24 words), by its 1-based number in the index:
// a profile of the set definition the handle found in the index (knownNumbers: one number a
// set-definition row, 0 none), one of the handle's extra profiles (extProfileData), or read from the
// index's profile table (4121 past its count).
struct avi_ProfileRecord;
class CS_AviSetDef;
uint32_t avi_common_GetProfileRecord(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviSetDef* setDef,
                                     const uint16_t* knownNumbers, const avi_ExtProfile* unknownList,
                                     uint32_t unknownCount, CS_AviLog* log, uint32_t number,
                                     avi_ProfileRecord* record);
// The class of the table row whose rate both rate words of the profile carry; 2 for none
// and for profile number 0.
uint32_t avi_common_GetProfileClass(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviSetDef* setDef,
                                    const uint16_t* knownNumbers, const avi_ExtProfile* unknownList,
                                    uint32_t unknownCount, CS_AviLog* log, uint32_t number, uint32_t* classValue);
struct avi_ProfileClass {
    uint32_t classValue;
    uint32_t number;
    uint32_t rate;
};
uint32_t avi_common_GetProfileClassTable(const avi_ProfileClass** table, uint32_t* count);

// Flag 1 when the entry is a play-list item (entry type 18).
uint32_t avi_common_IsPlayItem(CS_AviAcsr* lib, CS_AviLog* log, qmf_AviEntryId entry, uint8_t* flag);
uint32_t avi_common_ReadBE16(const void* bytes);

// The GPS record the index keeps (88 bytes) from the receiver's information; each optional
// part with its presence flag. A status or reference other than 0 and 1: 4119.
struct avi_GpsInfo {
    uint64_t stamp;  // its low 40 bits
    uint8_t status;  // 0 "A", 1 "V"
    uint8_t latitudePresent, latitudeRef;  // 0 "N", 1 "S"
    uint16_t latitude[6];
    uint8_t longitudePresent, longitudeRef;  // 0 "E", 1 "W"
    uint16_t longitude[6];
    uint8_t thirdPresent;
    uint16_t third[6];
    uint8_t datePresent;
    uint16_t year;
    uint8_t month, day;
    uint8_t measurePresent, measureMode;  // 1 gives "3", anything else "2"
    uint8_t pairPresent[5];               // the pairs at 64, 72, 76, 80 and 84
    uint16_t pair[5][2];                  // high half, low half
    uint8_t flag68;                       // with the pair at 72
};
struct avi_GpsRecord {
    uint8_t bytes[88];
};
uint32_t avi_common_EncodeGpsInfo(CS_AviLog* log, const avi_GpsInfo* gps, avi_GpsRecord* record);
// The position part of a registration's GPS information in the library's form: the stored
// record above, by the same encoder. Every flag (the status, the references, the measure
// mode, each presence byte and the byte with the pair at 72) must be 0 or 1, else 0x1017
// with nothing written; a missing argument 0x1012. Failures are recorded under AviUtil
// (module 6) function 381 on the given log.
uint32_t avi_lib_ToLibGpsPosition(CS_AviLog* log, const avi_GpsInfo* position, avi_GpsRecord* record);

// A folder's entries of a kind and list (contents of a date folder, items of a play list).
uint32_t avi_common_GetEntryList(CS_AviAcsr* lib, CS_AviLog* log, uint32_t kind, uint32_t listKind,
                                 qmf_AviEntryId folder, uint32_t start, uint32_t count, qmf_AviEntryId* ids);
uint32_t avi_common_GetEntryCount(CS_AviAcsr* lib, CS_AviLog* log, uint32_t kind, qmf_AviEntryId folder,
                                  uint32_t* count);
// The folder at a 1-based position of a kind's list and its content count.
uint32_t avi_common_GetFolderAt(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviLog* log, uint32_t kind,
                                uint32_t listKind, uint32_t position, qmf_AviEntryId* folder, uint32_t* contentCount);
// The content at a position {folder, content}, both from 1, and its folder's content count.
uint32_t avi_common_GetContentAt(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviLog* log, uint32_t kind,
                                 uint32_t listKind, const avi_ContentPosition* position, qmf_AviEntryId* content,
                                 uint32_t* contentCount);
// The walk over a kind's contents and their parts: the entry is a content's first (last)
// part, or the content itself when it has none or is a play-list item (child count 1).
struct avi_WalkStep {
    uint8_t exists;
    qmf_AviEntryId entry;
    uint32_t folderPosition;
    uint32_t contentPosition;
    uint32_t childPosition;  // from 1 while stepping through a content's parts, else 0
    uint32_t childCount;
    uint32_t remaining;      // the content's part count when the entry is the content itself
};
uint32_t avi_common_FirstPosition(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviLog* log, uint32_t kind,
                                  uint32_t listKind, avi_WalkStep* step);
uint32_t avi_common_LastPosition(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviLog* log, uint32_t kind,
                                 uint32_t listKind, avi_WalkStep* step);
// From the position and child position in step to the next entry, in place.
uint32_t avi_common_NextPosition(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviLog* log, uint32_t kind,
                                 uint32_t listKind, avi_WalkStep* step);

// ---- index status object ---------------------------------------------------------------
constexpr uint32_t AVI_STATUS_NOT_INIT = 0;
constexpr uint32_t AVI_STATUS_INIT = 1;
constexpr uint32_t AVI_STATUS_OPEN = 2;
constexpr uint32_t AVI_STATUS_NEED_RESTORE = 3;
constexpr uint32_t AVI_STATUS_NEED_FORMAT = 4;
constexpr uint32_t AVI_STATUS_INVALID = 5;
constexpr uint32_t AVI_RESTORE_UNKNOWN = 0;
constexpr uint32_t AVI_RESTORE_ORIGINAL = 1;
constexpr uint32_t AVI_RESTORE_BACKUP = 2;
uint32_t avi_status_NewAviStatus(CS_AviAcsr* lib, avi_AviStatus** status);
uint32_t avi_status_DeleteAviStatus(CS_AviAcsr* lib, avi_AviStatus** status);
uint32_t avi_status_SetAviStatus(avi_AviStatus* status, uint32_t value, uint32_t restore);
bool avi_status_IsAviStatus(avi_AviStatus* status, uint32_t value);
bool avi_status_IsNeedRestore(avi_AviStatus* status, uint32_t restore);
uint32_t avi_status_GetAviStatus(avi_AviStatus* status, uint32_t* value, uint32_t* restore);
uint32_t avi_status_DumpAviStatus(avi_AviStatus* status);

// ---- the editor's index files ----------------------------------------------------------
// The index read into the editor and checked as one this camera may edit, the entry cache
// loaded from it (fullCheck: the format, the layout, the content counts, the growth and
// both property files' headers too; a failure of the medium's file interface keeps the
// editor, any other breaks it and asks for a format, the adapters' failures answered as
// 4104); a kind's last entries (date
// folder count, newest date folder and content, the folder's date, the last movie of kind
// 1) refreshed from the index. The write of a pending edit (Need Flush, else nothing) into
// the original and the backup brought up to date from the backup cache (Need Backup, else
// nothing; wholeCopy copies the original's used length whatever the state): the files are
// closed after either, a failure breaks the editor and asks for the restore of the file
// the failure left behind, and the modification state moves on in every case. The three
// files' modification times; the three files closed (4106 while the status is not
// initialised) or opened for writing (all tried, the first failure returned).
uint32_t avi_edit_FlushAVIndexFile(avi_AVIndexEditor* editor);
uint32_t avi_edit_BackupAVIndexFile(avi_AVIndexEditor* editor);
uint32_t avi_edit_ReadAVIndexFile(avi_AVIndexEditor* editor, uint32_t fullCheck);
uint32_t avi_edit_RefreshLastEntries(avi_AVIndexEditor* editor, uint32_t kind);
uint32_t avi_edit_BackupAVIndexFileEx(avi_AVIndexEditor* editor, uint32_t wholeCopy);
uint32_t avi_edit_GetModTimes(avi_AVIndexEditor* editor, avi_DateTime* orig, avi_DateTime* bkup, avi_DateTime* thum);
uint32_t avi_edit_CloseAVIndexFile(avi_AVIndexEditor* editor);
uint32_t avi_edit_OpenAVIndexFiles(avi_AVIndexEditor* editor);
// ---- content lookup and navigation ----------------------------------------------------
// A content is addressed by its id {date folder or play list, content or item}, both from 1,
// within a kind (0-5) and a list kind (0 the date folders, 1 the play lists). Numbers out of
// range give 4119; the outputs are cleared first.
// Flag 1 when the entry is a play-list entry (entry type 18, an AVCHD content).
uint32_t avi_edit_IsPlayListEntry(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint8_t* flag);
// count contents of a date folder (AVCHD: its play-list entries) or items of a play list from
// start (from 0) on.
uint32_t avi_edit_GetFolderContents(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind,
                                    qmf_AviEntryId folder, uint32_t start, uint32_t count, qmf_AviEntryId* handles);
// The date folder or play list of a number (from 1) and its content count.
uint32_t avi_edit_GetDateFolderAt(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint32_t folderNumber,
                                  qmf_AviEntryId* folder, uint32_t* contentCount);
// The same with the original property file opened for reading and the number checked against
// the kind's folder count first: the content count only.
uint32_t avi_edit_GetFolderAt(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint32_t folderNumber,
                              uint32_t* contentCount);
// The content of an id and the content count of its folder.
uint32_t avi_edit_GetContentAt(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind,
                               const avi_ContentPosition* id, qmf_AviEntryId* content, uint32_t* contentCount);
// The same with the kind checked and the original property file opened for reading first.
uint32_t avi_edit_GetContent(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind,
                             const avi_ContentPosition* id, qmf_AviEntryId* content);
// Flag 1 when the entry is the first content of the kind's newest date folder; 0 without a
// date folder, 4104 for an empty newest folder.
uint32_t avi_edit_IsFirstOfLastDateFolder(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId entry,
                                          uint8_t* flag);

// ---- content information ---------------------------------------------------------------
// A content's file name: its root folder's code and its name relative to that folder (21
// characters and a terminator). Code 0 with an empty name, or code 255, is no file.
constexpr uint32_t AVI_FILE_NAME_SIZE = 22;
struct avi_ContentFileName {
    uint8_t rootCode;
    char relName[AVI_FILE_NAME_SIZE];
};
struct avi_ContentInfo {
    avi_DateTime creationDate;  // local, with the entry's offset
    avi_DateTime modificationDate;
    avi_DateTime fileDate1;  // the file's creation, without offset
    avi_DateTime fileDate2;  // the file's modification, without offset
    uint64_t dataSize;
    uint32_t durationMs;
    uint32_t profileValid;
    uint16_t width;
    uint16_t height;
    uint32_t aspect;  // 0 4:3, 1 16:9, 3 unknown
    uint32_t frameDurationValid;
    uint32_t frameDuration;
};
// What the file system says of a content's file: its first attribute flag and its size; the
// word between is the caller's.
struct avi_ContentFileInfo {
    uint8_t attributeFlag;
    uint32_t callerWord;
    uint64_t fileSize;
};
uint32_t avi_edit_GetContentInfo(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint8_t* hasChildrenFlag,
                                 uint32_t* childCount, avi_ContentFileName* fileName, avi_ContentInfo* info);
// The dates, duration and profile data of one entry (named GetContentSummary where the
// editor described it alone; the name is the position query's, avi_sdk.h).
struct avi_ContentSummary {
    avi_DateTime creationDate;  // local, with the entry's offset
    avi_DateTime modificationDate;
    uint32_t durationMs;
    uint32_t profileValid;
    uint16_t width;
    uint16_t height;
    uint32_t aspect;  // 0 4:3, 1 16:9, 3 unknown
    uint32_t frameDurationValid;
    uint32_t frameDuration;
};
uint32_t avi_edit_GetEntrySummary(avi_AVIndexEditor* editor, qmf_AviEntryId entry, avi_ContentSummary* summary);
// The entry's offset in minutes: 0 for 0x8000, the index's default for 0x7FFF or none.
uint32_t avi_edit_GetEntryTimeZone(avi_AVIndexEditor* editor, qmf_AviEntryId entry, int16_t* offset);
// The entry's registration time in local seconds (no offset stored counts as 0), clamped to
// 0 and 0xFFFFFFFF.
uint32_t avi_edit_GetLocalRegisterTime(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* seconds);
// The content's creation and modification date-times, local, with the entry's offset.
uint32_t avi_edit_GetContentDates(avi_AVIndexEditor* editor, qmf_AviEntryId entry, avi_DateTime twoDateTimes[2]);
// The stored duration in milliseconds; 0xFFFFFFFF and the overflow flag past 32 bits.
uint32_t avi_edit_GetContentDuration(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* milliseconds,
                                     uint8_t* overflowFlag);
uint32_t avi_edit_GetFrameDuration(avi_AVIndexEditor* editor, uint16_t profileId, uint8_t* validFlag,
                                   uint32_t* value);
uint32_t avi_edit_GetContentFileName(avi_AVIndexEditor* editor, qmf_AviEntryId entry, avi_ContentFileName* fileName);
// prefix, separator, the root folder's name, separator, the relative name, every "/" the
// separator; empty for no file, 4119 for a root code the set definition lacks, 4127 for a
// buffer shorter than the parts' lengths and 3.
uint32_t avi_edit_MakeContentPath(avi_AVIndexEditor* editor, const avi_ContentFileName* fileName,
                                  uint32_t bufferLength, char* path);
uint32_t avi_edit_GetContentFileInfo(avi_AVIndexEditor* editor, qmf_AviEntryId entry, avi_ContentFileInfo* info);
// 1 when the codes are equal and the names compare equal as strings.
uint32_t avi_edit_IsSameFileName(const avi_ContentFileName* name, const avi_ContentFileName* name2);
// ---- consistency judgement --------------------------------------------------------------
// A content judged against its file by the accessor's judge in mode 0 (the size or, with the
// strict judgement, the size or the date) or 1 (the size): state 0 consistent, 1 inconsistent,
// 2 file missing; another mode 4114. The attribute flag is the file's read-only flag, the
// size the file's (0 when missing); the name, when asked, the content's file name.
uint32_t avi_edit_JudgeContent(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId content, uint32_t* state,
                               uint8_t* attributeFlag, uint64_t* fileSize, avi_ContentFileName* fileName);
// The same for a file the caller has found, with its size and modification date-time.
uint32_t avi_edit_JudgeContentByInfo(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId content,
                                     uint32_t fileSizeLow, uint32_t fileSizeHigh, const avi_DateTime* fileDateTime,
                                     uint32_t* state);
// The first childCount scenes of a content (a zero handle ends them) judged one by one: 2 when
// any file is missing (attribute flag 0), else 1 when any is inconsistent, else 0; the sizes
// summed, saturating at all ones.
uint32_t avi_edit_JudgeChildren(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId content, uint32_t childCount,
                                uint32_t* state, uint8_t* attributeFlag, uint64_t* totalSize);
// A play-list entry or a content without scenes judged alone, another through its scenes.
uint32_t avi_edit_JudgeContentTree(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId content, uint32_t* state,
                                   uint8_t* attributeFlag, uint64_t* totalSize, avi_ContentFileName* fileName);
// A folder entry (0: absent) judged by the accessor's folder judge: 0 consistent, 1
// inconsistent, 2 file missing or wrong, 3 entry missing; mode 2 reads no file.
uint32_t avi_edit_JudgeFolderEntry(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId entry, uint8_t callerFlag,
                                   uint32_t* state, uint8_t* fileExists, uint8_t* attributeFlag);
// Its children combined: 2 when any is 2, else 3 when any is 3, else 1 when any is 1; all
// exist when every child's file does, the attribute flag (then) when any carries it.
uint32_t avi_edit_JudgeFolderChildren(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId entry,
                                      uint32_t childCount, uint8_t callerFlag, uint32_t* state, uint8_t* allExist,
                                      uint8_t* attributeFlag);
uint32_t avi_edit_JudgeFolderTree(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId entry, uint8_t callerFlag,
                                  uint32_t* state, uint8_t* allExist, uint8_t* attributeFlag);
// ---- content data blocks: the attached data entry's info block and time records --------
// The blocks live in the target's first attached entry; the writers make it (at the given
// time) when the target has none, the readers find nothing then. Every header keeps the
// caller's owner value; a 40-bit time is two words, the low word and the high 8 bits.
// The info block is written as the entry's attribute record (avi_StoredAttr, its time stamp
// the owner value). The records handed through the SDK as the index keeps them:
struct avi_StoredTimeHeader {  // the time-record header as read back
    uint32_t ownerValue;
    uint32_t value;
    uint8_t baseTime[5];
    uint16_t count;
};
struct avi_TimeRecordHeader {
    uint32_t value;
    uint32_t baseLow, baseHigh;
    uint32_t count;
};
struct avi_TimeRecord {
    uint32_t timeLow, timeHigh;
    uint32_t flags;  // bits 0 and 1
    uint32_t type;   // 8-bit
};
uint32_t avi_edit_SetInfoBlock(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time, uint32_t ownerValue,
                               const avi_AttrExchange* infoBlock);
uint32_t avi_edit_GetTimeRecordHeader(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t* ownerValue,
                                      avi_TimeRecordHeader* header, uint32_t* found);
// count records from the 1-based start
uint32_t avi_edit_ReadTimeRecords(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t start, uint32_t count,
                                  avi_TimeRecord* records);
// the header written when the stored one is missing or of another owner value, then the
// header's count of records appended, at most 341 a call of the index
uint32_t avi_edit_SetTimeRecordList(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time, uint32_t ownerValue,
                                    const avi_TimeRecordHeader* header, const avi_TimeRecord* records);
// ---- content data blocks ---------------------------------------------------------------
// The GPS information of a stored GPS record (avi_GpsRecord) as the editor's callers take it:
// each part with its presence flag, a part the record does not give absent.
struct avi_GpsHalves {
    uint16_t present;
    uint16_t high;  // the stored 32-bit value's high half
    uint16_t low;
};
struct avi_GpsInformation {
    uint32_t stampLow;   // the 40-bit value: its low word
    uint32_t stampHigh;  // and its high 8 bits
    uint32_t status;     // 0 "A", 1 "V"
    uint32_t latitudePresent;
    uint32_t latitudeRef;  // 0 "N", 1 "S"
    uint16_t latitude[6];
    uint32_t longitudePresent;
    uint32_t longitudeRef;  // 0 "E", 1 "W"
    uint16_t longitude[6];
    uint32_t flag68Present;  // the 0/1 byte 68 with the pair at byte 72
    uint32_t flag68;
    uint16_t pair72[2];
    uint16_t datePresent;
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint16_t thirdPresent;
    uint16_t third[6];
    uint32_t measurePresent;
    uint32_t measureMode;  // 0 "2", 1 "3"
    avi_GpsHalves pairs[4];  // the values at bytes 64, 76, 80 and 84
    uint32_t reserved;       // 0: the callers' records are 120 bytes
};
// A stored record decoded; a letter or value out of place leaves its part absent (a status
// other than "A" and "V" every part, status 1), which is logged and is no failure.
uint32_t avi_edit_DecodeGpsRecord(avi_AVIndexEditor* editor, const avi_GpsRecord* stored, avi_GpsInformation* info);
// The GPS header with its representative GPS information: the references 0 "K", 1 "M",
// 2 "N" (speed) and 0 "T", 1 "M" (track, image direction); the 16-bit value is the count of
// GPS records the header stands for. The index keeps the references as their letters and the
// representative information as a stored record.
// Laid out as the still-camera API's representative GPS information (176 bytes): the value
// its time scale, the 40-bit value its base time, the count its number of records (the index
// keeps 16 bits: a larger one is refused), the text its map datum.
struct avi_GpsHeader {
    uint32_t value;
    uint32_t reserved0;  // 0
    uint32_t stampLow, stampHigh;
    uint32_t count;
    uint8_t text[16];
    uint32_t speedRef, trackRef, directionRef;
    uint32_t value2;  // the index keeps 16 bits: a larger one is refused
    uint32_t reserved1;  // 0
    avi_GpsInformation representative;
};
struct avi_StoredGpsHeader {
    uint32_t ownerValue;
    uint32_t value;
    uint8_t stamp[5];
    uint8_t field8[8];  // bytes 6 and 7: 3 and 255
    uint16_t count;
    uint8_t text[16];
    char speedRef, trackRef, directionRef;
    uint32_t value2;
    avi_GpsRecord representative;
};
// a reference out of its letters 4119, before anything is written
uint32_t avi_edit_WriteGpsHeader(avi_AVIndexEditor* editor, qmf_AviEntryId attachedEntry, uint32_t time,
                                 uint32_t ownerValue, const avi_GpsHeader* header);
// a stored letter none of the references' leaves the header not found
uint32_t avi_edit_GetGpsHeader(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t* ownerValue,
                               avi_GpsHeader* header, uint32_t* found);
uint32_t avi_edit_ReadGpsRecords(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t start, uint32_t count,
                                 avi_GpsInformation* records);
// The header written when missing or of another owner value, else only its representative
// record; then the header's count of records appended, at most 46 a call of the index.
uint32_t avi_edit_SetGpsRecords(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time, uint32_t ownerValue,
                                const avi_GpsHeader* header, const avi_GpsInformation* records);
// Mark records. The header as written (257, the owner value, the 16-byte map of the fields
// the records keep, the 16-bit value, the 16 bytes) and as read back (its flags choose the
// records' fields: bit 0 the time, bit 1 the four values, bit 3 the 32-bit value; flags2
// bit 1 the 8-bit value). The map written names exactly these fields (flags in its last
// byte, flags2 in the one before), so that every field a mark is written with is kept.
struct avi_StoredMarkHeaderOut {
    uint32_t constant;
    uint32_t ownerValue;
    uint8_t fieldMap[16];
    uint16_t value16;
    uint8_t data[16];
};
struct avi_StoredMarkHeader {
    uint32_t ownerValue;
    uint32_t value;
    uint16_t value16;
    uint8_t flags, flags2;
    uint8_t data[16];
};
struct avi_MarkRecord {
    uint32_t timeLow, timeHigh;
    uint32_t values[4];  // 16-bit each
    uint32_t value32;
    uint32_t value8;
};
uint32_t avi_edit_GetMarkHeader(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t* value, uint16_t* value16,
                                uint32_t* ownerValue, uint32_t* found, uint8_t data[16]);
uint32_t avi_edit_GetMarkHeaderShort(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t* value,
                                     uint16_t* value16, uint32_t* ownerValue, uint32_t* found);
// The header written when missing or of another owner value; of the same owner value it must
// carry the same 16-bit value and 16 bytes (else 4119); then count records appended, at most
// 85 a call of the index.
uint32_t avi_edit_AddMarks(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time, uint32_t ownerValue,
                           uint16_t value16, const uint8_t data[16], uint32_t count, const avi_MarkRecord* records);
// as avi_edit_AddMarks, each record's time less the base time (in 64 bits)
uint32_t avi_edit_SetMarks(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time, uint32_t ownerValue,
                           uint16_t value16, const uint8_t data[16], uint32_t count, uint64_t baseTime,
                           const avi_MarkRecord* records);
// the fields the header's flags name, the others left as the caller's records had them
uint32_t avi_edit_GetMarks(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t start, uint32_t count,
                           avi_MarkRecord* records);

// ---- editor: the index header, the property files and the thumbnail data ------------------
// A property file's header as the open index gives it: the format version (read 1 once it
// is read), then, when the header says further items exist, the last modifier's owner id,
// the identity code and identifier, the two format bytes and the index's values for entry
// kinds 2, 4, 17 and 18 (complete 1 once all are read).
struct avi_PropFileHeader {
    uint8_t read;
    uint16_t formatVersion;
    uint8_t complete;
    uint16_t ownerId;
    uint16_t identityCode;
    uint8_t identifier[16];
    uint8_t formatBytes[2];
    uint8_t kindValues[4];
};
// The header figures the used length of the property file follows from (offset + block
// size x block count); found 0 when the header has no block area. A library code of the
// file interface and 0x8001 are returned, any other failure gives found 0 with success.
uint32_t avi_edit_GetUsedLengthInfo(avi_AVIndexEditor* editor, uint32_t* found, uint32_t* blockAreaOffset,
                                    uint32_t* headerLength, uint32_t* blockSize, uint32_t* blockCount);
// The original property file's stream record (null without an editor).
qmf_AviFile* avi_edit_GetOrigPropHandle(avi_AVIndexEditor* editor);
// The header read with the backup cache's registration of the property file's stream
// switched off (restored on every exit); failures as for the used-length figures.
uint32_t avi_edit_ReadPropFileHeader(avi_AVIndexEditor* editor, qmf_AviFile* propertyFile,
                                     avi_PropFileHeader* header);
// 1 when both property files exist and their headers, read complete, carry the set
// definition's format version, identity code and identifier; kept in the entry cache.
uint32_t avi_edit_ArePropFilesValid(avi_AVIndexEditor* editor, uint32_t* valid);
// Whether the three files must grow before the next recording (state 0 no, 1 with room on
// the medium, 2 without) and the property blocks and thumbnail slots to add; the state is
// kept in the entry cache. 4114 when one of the files is missing.
uint32_t avi_edit_CheckGrowth(avi_AVIndexEditor* editor, uint32_t* growthState, uint32_t* propBlocksToAdd,
                              uint32_t* thumbSlotsToAdd);
// The growth carried out; the cache's growth state cleared. 4114 without a thumbnail file.
uint32_t avi_edit_GrowFiles(avi_AVIndexEditor* editor, uint32_t propBlocksToAdd, uint32_t thumbSlotsToAdd);
// The pending edit written: the modification time, the set definition's owner id, the low
// flags cleared and the index flushed. Nothing without an open index.
uint32_t avi_edit_WriteIndex(avi_AVIndexEditor* editor, uint32_t modificationTime);
// An entry's thumbnail data read from its start into the buffer, as much as fits; found 0
// for none, complete 1 when all of it fitted.
uint32_t avi_edit_GetThumbData(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t bufferSize, uint32_t* found,
                               uint32_t* size, uint32_t* complete, uint32_t* readSize, void* buffer);
// An entry's thumbnail picture read from its slots of the thumbnail picture file: the first
// four bytes of the first slot hold the picture's length with themselves, most significant
// first; a length below 5 reads nothing.
uint32_t avi_edit_ReadThumbPicture(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t bufferSize,
                                   uint32_t* found, uint32_t* pictureLength, uint32_t* complete, uint32_t* readSize,
                                   void* buffer);
// The number of a mark entry across the MPLS entries and the MPLS entry that references
// it: 4121 for no referencing entry or a mark that entry does not hold, 4104 for several.
uint32_t avi_edit_GetMarkNumber(avi_AVIndexEditor* editor, qmf_AviEntryId markEntry, uint32_t* number,
                                qmf_AviEntryId* mplsEntry);
// Item n (from 1) of a body; 4119 for a body or item that does not exist.
uint32_t avi_edit_GetPlayListBodyItem(avi_AVIndexEditor* editor, uint32_t bodyNumber, uint32_t itemNumber,
                                     qmf_AviEntryId* item);
uint32_t avi_edit_GetGroupSlotOf(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* slot);
uint32_t avi_edit_GetGroupExtraOf(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* extra);
// A group entry's description: its type codes (the stored codes 1, 2, 5, 6, 7, 8 as 1-6,
// another as 0), their count, its slot (0-3, 5 none) and extra number (0 the extra slot, 2
// none) in the entry cache, and the entry.
struct avi_GroupDesc {
    uint32_t codes[7];
    uint32_t codeCount;
    uint32_t slotType;
    uint32_t extraNumber;
    qmf_AviEntryId groupEntry;
};
// The state of a group entry from its first codeCount reference items (at most seven kept;
// an item that is not there passed over).
uint32_t avi_edit_GetGroupState(avi_AVIndexEditor* editor, qmf_AviEntryId groupEntry, uint32_t codeCount,
                                avi_GroupDesc* descriptor);
// The kind of a content from its category folder's type byte: DCF, LMODE and the two MP4
// kinds; 4119 for another (M2PS and AVCHD are not told here).
uint32_t avi_edit_GetContentKind(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t* kind);
// The id {date folder, content} of a content in its category; 4114 when it is not found.
uint32_t avi_edit_GetEntryIdOf(avi_AVIndexEditor* editor, qmf_AviEntryId content, avi_ContentPosition* entryId);
// Flag 1 when one of the entry's groups sits in one of the slots.
uint32_t avi_edit_IsInGroupSlots(avi_AVIndexEditor* editor, qmf_AviEntryId entry, const uint32_t* slotList,
                                 uint32_t slotCount, uint8_t* flag);
// The kind's date folder of the date-time's day, 0 when none.
uint32_t avi_edit_FindDateFolder(avi_AVIndexEditor* editor, uint32_t kind, const avi_DateTime* dateTime,
                                 qmf_AviEntryId* folder);
// The group of the group folder that fills the slot, 0 when none.
uint32_t avi_edit_FindGroupBySlot(avi_AVIndexEditor* editor, uint32_t slot, qmf_AviEntryId* groupEntry);
// Flag 1 when the entry's parent is the cached key of the list type.
uint32_t avi_edit_IsInTypedList(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t listType, uint8_t* flag);
uint32_t avi_edit_GetListKeyByType(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId* key);
// The position (from 0) of the category folder's date folder of the time's day, else where
// one for the time would go, and the folder count; 0 and 0 for no folder.
uint32_t avi_edit_GetDateFolderPos(avi_AVIndexEditor* editor, qmf_AviEntryId folder, uint32_t time, uint32_t* position,
                                   uint32_t* folderCount);
// Per category folder the date folder at the start time and its position, when its local
// registration time lies in [start, end]; else 0 and 0.
uint32_t avi_edit_CollectDateFolders(avi_AVIndexEditor* editor, const qmf_AviEntryId* categoryFolders, uint32_t count,
                                     uint32_t startTime, uint32_t endTime, qmf_AviEntryId* folders,
                                     uint32_t* positions);
void* avi_edit_GetFileManager(avi_AVIndexEditor* editor);
// A content of the span record's kind at the id (date lists) linked into body n over the
// record's range (avi_PlayListSpanRecord; one not present is refused, 4119, nothing written),
// with its profile's visual size and pixel aspect ratio when the record asks for them; the
// result the new item's id.
uint32_t avi_edit_SetPlayListContent(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber, const avi_ContentPosition* entryId, const void* itemRecord, uint32_t* result);
uint32_t avi_edit_AddPlayListMark(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber, const void* markDescription, uint32_t* result);
// ---- editor: movie registration --------------------------------------------------------
// An M2PS recording of one or more files, as the recorder closes them. A file with the
// last-part flag and no recording under way is one content; a first file of several makes
// the parent (no file name, the totals) with that file as its first part and leaves the
// recording under way; every further file is appended as a part, its size and duration
// added to the parent's (the duration saturated), and the last-part flag ends the recording.
// The outputs: the content (the parent while under way), its id and the new-date-folder
// flag; the parts after the call (0 for a single file) and, optionally, 1 for an appended
// part. A part is not counted against the kind's limit. The import takes a complete profile
// and registers the recording's marks as well: on the new part, else on the content or
// parent (a failure there is returned with the editor left as it is).
struct avi_ImportMovieDescription {
    uint32_t duration;  // milliseconds
    uint8_t lastPart;
    uint32_t markCount;
};
// The marks a recorder hands over with a movie: the header's 16-bit value (the extra value)
// and 16 bytes, and the description's count of records.
struct avi_MarkTable {
    uint16_t value16;
    uint8_t data[16];
    const avi_MarkRecord* records;
};
uint32_t avi_edit_RegisterM2PSContent(avi_AVIndexEditor* editor, const avi_MovieDescription* description,
                                      const char* fileName, const avi_ContentDateTimes* dateTimes, uint8_t lastPart,
                                      qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                      uint8_t* newDateFolder, uint32_t* partCount, uint8_t* continued);
uint32_t avi_edit_RegisterImportM2PSContent(avi_AVIndexEditor* editor, const char* fileName, uint64_t dataSize,
                                            const avi_ContentDateTimes* dateTimes,
                                            const avi_ImportMovieDescription* description, const avi_Profile* profile,
                                            const avi_MarkTable* marks, qmf_AviEntryId* contentEntry,
                                            avi_ContentPosition* entryId, uint8_t* newDateFolder);
// The record of kind 1 of an import: register type 2 (a parent) without file name and
// seamless flag; the others with the file name, seamless when the flag is set.
uint32_t avi_edit_MakeImportMovieRegInfo(avi_AVIndexEditor* editor, uint8_t seamless,
                                         const avi_ImportMovieDescription* description, const avi_Profile* profile,
                                         const char* fileName, uint32_t regType, uint64_t dataSize,
                                         avi_ContentRegInfo* record);
// An AVCHD clip (kind 2, no file record) and its MPLS entry: the entry of MPLS number n (from
// 0) is the MPLS folder's (n + 1)-th; a clip joins an existing one at or behind its last
// clip, and a new one is made for the next number only, with the clip its first (item index
// 0); else 4119, 4114 for an MPLS entry that references nothing. The mark number is the
// clip's mark counted across the MPLS entries in list order. The camera's clip takes the
// predefined profile of its attributes (AVC), an imported one its complete profile, and
// its marks when it has some.
struct avi_AvchdDescription {
    avi_MovieDescription movie;  // the attributes and the duration in milliseconds
    uint32_t mplsNumber;
    uint32_t itemIndex;
};
struct avi_ClipDescription {
    avi_DateTime creation;
    avi_DateTime modification;
    uint32_t markCount;
};
uint32_t avi_edit_RegisterAVCHDContent(avi_AVIndexEditor* editor, const avi_AvchdDescription* description,
                                       const avi_DateTime* registration,
                                       const avi_DateTime contentCreationAndModification[2], uint32_t* markNumber,
                                       qmf_AviEntryId* contentEntry, avi_ContentPosition* entryId,
                                       uint8_t* newDateFolder);
uint32_t avi_edit_RegisterImportAVCHDContent(avi_AVIndexEditor* editor, uint32_t mplsNumber, uint32_t itemIndex,
                                             uint32_t duration, const avi_DateTime* registration,
                                             const avi_ClipDescription* clip, const avi_Profile* profile,
                                             const avi_MarkTable* marks, qmf_AviEntryId* contentEntry,
                                             avi_ContentPosition* entryId, uint8_t* newDateFolder);
uint32_t avi_edit_AddClipToMplsEntry(avi_AVIndexEditor* editor, const avi_ContentTimes* times, uint32_t mplsNumber,
                                     uint32_t itemIndex, qmf_AviEntryId clip, uint32_t* markNumber,
                                     qmf_AviEntryId* mplsEntry);
// The duration (milliseconds) of the MPLS entry at an index (from 0) of the MPLS folder,
// recorded at the date-time; 4104 without the folder, 4119 past its entries.
uint32_t avi_edit_SetMplsEntryDuration(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t index,
                                       uint32_t milliseconds);
// ---- play-list edit setup -------------------------------------------------------------
// An edit of a play list of type 1 or 2 (the M2PS and the AVCHD contents) begun from idle in
// its mode: 1 insert a list of contents, 3 insert a date folder's, 4 insert all, 5 remove a
// list of items, 7 empty every play list of the type, 8 move a list of items; the target is
// {play list, position in it} (the position one past the last item allowed). A refused
// argument is 4119 and leaves the editor idle; a failed read breaks it.
uint32_t avi_edit_BeginPlayListEditForInsertList(avi_AVIndexEditor* editor, uint32_t type,
                                                 const avi_ContentPosition* target);
uint32_t avi_edit_BeginPlayListEditForInsertDate(avi_AVIndexEditor* editor, uint32_t type, uint32_t dateIndex,
                                                 const avi_ContentPosition* target);
uint32_t avi_edit_BeginPlayListEditForInsertAll(avi_AVIndexEditor* editor, uint32_t type,
                                                const avi_ContentPosition* target);
uint32_t avi_edit_BeginPlayListEditForRemoveList(avi_AVIndexEditor* editor, uint32_t type);
uint32_t avi_edit_BeginPlayListEditForEmptyAll(avi_AVIndexEditor* editor, uint32_t type);
uint32_t avi_edit_BeginPlayListEditForMoveList(avi_AVIndexEditor* editor, uint32_t type,
                                               const avi_ContentPosition* target);
// The points of an edit of mode 1 (contents {date folder, content}, kept as their entries), 5
// or 8 (items {play list, item} in strictly ascending order, all of one play list, kept as
// item numbers) handed over in batches up to the accessor's work array's length.
uint32_t avi_edit_SetPlayListEditTargetContents(avi_AVIndexEditor* editor, uint32_t count,
                                                const avi_ContentPosition* points);
// The entry cache's count of date folders (selector 0) or play lists (1) of a kind.
uint32_t avi_edit_GetFolderCount(avi_AVIndexEditor* editor, uint32_t kind, uint32_t selector, uint32_t* count);
// ---- content data-block edits: a content's (or one of its parts') data blocks written at
// the edit's date-time, each block for the target's modification time (the owner value)
// through the block writers above. The info block is an avi_AttrExchange, a time record an
// avi_TimeRecord, a list header an avi_TimeRecordHeader with its avi_TimeRecord records, the
// GPS data an avi_GpsData. Kinds: 1 and 2 for the info block and the time records, 0 to 3
// for the GPS records; the part index 0 the content itself (which must have no parts), n
// the content's n-th part. The info block, the single time record and the representative
// GPS information record the edit or break the editor; the others leave both to the
// operations around them.
struct avi_GpsData {
    avi_GpsHeader header;
    const avi_GpsInformation* records;  // header.count of them
};
uint32_t avi_edit_SetContentInfoBlock(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId, uint32_t partIndex, const avi_DateTime* dateTime, const void* infoBlock);
uint32_t avi_edit_SetContentTimeRecord(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId, const avi_DateTime* dateTime, uint32_t v32BitValue, const avi_TimeRecord* timeRecord);
uint32_t avi_edit_SetContentTimeRecordList(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId, const avi_DateTime* dateTime, const void* listHeader32, const void* nTimeRecords);
// An entry of type 17 or 18 only (else 4114); the extra value, the caller's work area word,
// must not be 0 and is not used here.
uint32_t avi_edit_SetContentGpsRepresentativeInfo(avi_AVIndexEditor* editor, uint32_t entryHandle, const avi_DateTime* dateTime, const void* gPSData, uint32_t extraValue);
uint32_t avi_edit_SetContentGpsInfo(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId, const avi_DateTime* dateTime, const void* gPSData, uint32_t extraValue);
// The marks a content (kinds 1 and 2) or its part is given: the mark header's 16-bit value
// and 16 bytes, count records, each stored with its time less the base time.
struct avi_MarkData {
    uint16_t value16;
    uint8_t data[16];
    uint32_t count;
    uint64_t baseTime;
    const avi_MarkRecord* records;
};
uint32_t avi_edit_SetContentMarks(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId, uint32_t partIndex, const avi_DateTime* dateTime, const void* markData);
// Every attached data entry of an entry deleted, the last first; the first failure stops it.
uint32_t avi_edit_DeleteAttachedEntries(avi_AVIndexEditor* editor, uint32_t entryHandle);
// A content's group memberships changed at the date-time: out of each group described to
// leave that matches its descriptor (by slot, extra number or a code at the same place; a
// group left without members deleted), into each group described to join (an existing one
// only when it matches, else a new one as the descriptor asks).
uint32_t avi_edit_SetContentsAttributeList(avi_AVIndexEditor* editor, uint32_t contentEntry, uint32_t leaveCount,
                                           const avi_GroupDesc* leave, uint32_t joinCount,
                                           const avi_GroupDesc* const* join, const avi_DateTime* dateTime);
// The attribute (item 5) of the kind's date folder of the date's day, recorded at the current
// time; 4114 with the editor broken when there is no such folder.
uint32_t avi_edit_SetDateFolderAttribute(avi_AVIndexEditor* editor, uint32_t kind, const avi_DateTime* date,
                                         uint32_t attributeValue);
// ---- the typed lists' items (collection folders) ---------------------------------------------
// Each edit is admitted while idle and opens the original property file for writing; an item
// must be one of its type's list (its parent the type's cached key), else 4114. A failure
// breaks the editor with the index to be restored from the original; a refused argument (a
// missing one, a type above 8, an unknown text selector or flag) is 4119 and changes nothing.
// The attribute, text and deletion are recorded at the current time.
struct avi_ListItemRef {
    uint32_t listType;  // 0-8
    qmf_AviEntryId item;
};
// The attribute value written as the item's item 5.
uint32_t avi_edit_SetListItemAttribute(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId item,
                                       uint32_t attributeValue);
// The text with its code (selector 0: code 0, 1: 0x55C4, 2: 0x2A0E) and flag (0 or 1).
uint32_t avi_edit_SetListItemText(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId item,
                                  uint32_t selector, uint8_t flag, uint32_t length, const void* text);
// The registration time (the creation) and time B (the modification), each written when it
// differs; an item of types 6 to 8 moves to its place by the new registration time.
uint32_t avi_edit_SetListItemTimes(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId item,
                                   const avi_DateTime* registration, const avi_DateTime* dateTimeB);
// An empty item deleted with its attached data entries, and forgotten by the entry cache.
uint32_t avi_edit_DeleteListItem(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId item);
// A new item of the type (the lists' root and the type's key made when the cache has none):
// appended for types 0 to 5, at its place by registration time for 6 to 8; time B set.
uint32_t avi_edit_NewListItem(avi_AVIndexEditor* editor, uint32_t listType, const avi_DateTime* registration,
                              const avi_DateTime* dateTimeB, qmf_AviEntryId* item);
// The content taken out of the items to leave (it must be in as many items) and put into the
// items to join at its place by creation time.
uint32_t avi_edit_MoveContentBetweenListItems(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t leaveCount,
                                              const avi_ListItemRef* leave, uint32_t joinCount,
                                              const avi_ListItemRef* join, const avi_DateTime* dateTime);
// n lists (an existing item, or 0 for none yet) split into rowCount rows by date: for each
// row from the last down to the second, a new item of every list at the row's date-time,
// into whose front the newest members (by local creation time, then the later-made content)
// move while the members counted exceed the cumulative count of the rows before it. The
// table gets row by row the n items (row 1 the existing ones). 4119 without any change for
// a type above 8, no lists' root for a new list, an existing item's type without a key, or
// a missing argument.
uint32_t avi_edit_SplitListItems(avi_AVIndexEditor* editor, uint32_t listCount, const avi_ListItemRef* lists,
                                 uint32_t rowCount, const uint32_t* cumulativeCounts, const avi_DateTime* rowDateTimes,
                                 const avi_DateTime* dateTime, qmf_AviEntryId* table);
// ---- resume identity and remembered contents ---------------------------------------------
// Where playback stopped, as the accessor remembers it: the index's last-movie file name then,
// whether anything is remembered, the content's entry, its key (the index's creation counter
// when it was made), creation date-time and duration, and whether playback stopped inside it
// (resume there) or at its end (resume at the next content).
struct avi_ResumeRecord {
    const char* name;  // 16 bytes
    uint8_t valid;
    qmf_AviEntryId entry;
    uint32_t keyHigh;
    uint32_t keyLow;
    const avi_DateTime* creation;
    uint32_t duration;
    uint8_t stoppedInside;
};
// Where to resume: whether the record's name is the index's, how many contents there are from
// the position to the kind's last, the position {date folder, content} and part (from 1 for a
// divided M2PS content, else 0), and whether it is the remembered content itself.
struct avi_ResumePosition {
    uint8_t nameMatch;
    uint32_t remaining;
    uint32_t dateNumber;  // the position, as an avi_ContentPosition
    uint32_t contentNumber;
    uint32_t part;
    uint8_t exact;
};
// The identity of a content for a resume record, with the index's last-movie file name.
struct avi_ResumeKey {
    char name[16];
    uint32_t keyHigh;
    uint32_t keyLow;
    avi_DateTime creation;  // in the content's zone
    uint32_t duration;
    qmf_AviEntryId entry;
};
// Kinds 1 (M2PS) and 2 (AVCHD). Same: the index's last-movie name is the given one, the
// content (part) at the position is the expected entry, and key, creation time and duration
// are equal; a compare flag 0 gives 0 at once.
uint32_t avi_edit_IsSameContent(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* id, uint32_t part,
                                const char* name, uint8_t compareFlag, qmf_AviEntryId expected, uint32_t keyHigh,
                                uint32_t keyLow, const avi_DateTime* creation, uint32_t duration, uint8_t* same);
// The same over every part of a divided M2PS content until one is the same.
uint32_t avi_edit_IsSameContentInFolder(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* id,
                                        const char* name, uint8_t compareFlag, qmf_AviEntryId expected,
                                        uint32_t keyHigh, uint32_t keyLow, const avi_DateTime* creation,
                                        uint32_t duration, uint8_t* same);
// The record's content, same only when playback stopped inside it.
uint32_t avi_edit_IsSameResumeContent(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* id,
                                      uint32_t part, const avi_ResumeRecord* record, uint8_t* same);
// Where the record resumes: at the kind's first content when its name is stale or nothing is
// remembered; else at the remembered content, the one after it, or the first recorded after
// it (a greater key) when it is gone.
uint32_t avi_edit_FindResumePosition(avi_AVIndexEditor* editor, uint32_t kind, const avi_ResumeRecord* record,
                                     avi_ResumePosition* position);
uint32_t avi_edit_HasResumeContents(avi_AVIndexEditor* editor, uint32_t kind, const avi_ResumeRecord* record,
                                    uint8_t* has);
uint32_t avi_edit_GetResumePosition(avi_AVIndexEditor* editor, uint32_t kind, const avi_ResumeRecord* record,
                                    avi_ResumePosition* position);
// The resume key of the kind's last content (its last part), or only the name without one.
uint32_t avi_edit_GetLastResumeKey(avi_AVIndexEditor* editor, uint32_t kind, avi_ResumeKey* key);
// The resume key of the content that many scenes after the position; 4114 past the last.
uint32_t avi_edit_GetResumeKeyAt(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* id, uint32_t part,
                                 uint32_t steps, avi_ResumeKey* key);
// ---- a content's attributes and playback information --------------------------------------
// Read only. The stream attributes a player is set up with: the frame period in 90 kHz ticks
// (the content's frame duration, else 3600 for profile class 1 and 3003 for another), the
// picture size, the aspect flag (0 for the 4:3 pixel aspect ratios, 1 otherwise), whether
// the content has a seamless link, the video flag (0 for flags not known or interlaced), the
// audio codec (DAC3 0, LPCM 1, mp4a 2, other 8), 1 for 48 kHz, the channel count, the
// duration in ticks, and 1 for part index 0 or 1. The profile summary: the frame period,
// the profile's picture size, pixel aspect ratio, flags word, audio codec tag, sampling rate
// and channel count, and the content's stored duration. Without a profile only the path,
// size, duration, seamless values and part byte are filled.
struct avi_StreamAttr {
    uint32_t framePeriod;
    uint16_t width;
    uint16_t height;
    uint32_t aspectFlag;
    uint8_t seamless;
    uint32_t videoFlag;
    uint32_t audioCodec;
    uint32_t rate48k;
    uint32_t channels;
    uint32_t durationTicks;
    uint8_t firstFile;
};
struct avi_ProfileSummary {
    uint32_t framePeriod;
    uint32_t pictureSize;
    uint32_t pixelAspectRatio;
    uint32_t flags;
    uint32_t audioCodec;
    uint32_t samplingRate;
    uint32_t channels;
    uint32_t storedDuration;
};
// A content's (part's) attribute record: the entry, its local creation and modification
// date-times, duration, size, the two seamless values, whether it is the last part, and the
// mark count of its mark header.
struct avi_ContentAttribute {
    qmf_AviEntryId entry;
    avi_DateTime creationDate;
    avi_DateTime modificationDate;
    uint32_t durationMs;
    uint64_t dataSize;
    qmf_AviEntryId seamless[2];
    uint8_t lastPart;
    uint32_t markCount;
};
// A content's thumbnail: whether it has one, its total length (the stored size and the four
// length bytes) as a number and most significant first, read into the caller's buffer of
// AVI_THUMBNAIL_BUFFER bytes.
constexpr uint32_t AVI_THUMBNAIL_BUFFER = 12288;
struct avi_ThumbnailInfo {
    uint32_t exists;
    uint32_t totalLength;
    uint8_t lengthBytes[4];
    uint8_t* data;
};
// The mark header of a content: its 16-bit value and 16 bytes.
struct avi_MarkHeaderInfo {
    uint16_t value16;
    uint8_t data[16];
};
// Kind 1 or 2 (else 4119): the record, the profile (zero without one), the thumbnail for part
// index 0 or 1, and at most 100 marks into the caller's buffer with the header.
uint32_t avi_edit_GetContentAttribute(avi_AVIndexEditor* editor, uint32_t listKind, uint32_t kind,
                                      const avi_ContentPosition* position, uint32_t partIndex,
                                      avi_MarkRecord* marks, avi_ContentAttribute* attribute,
                                      avi_ProfileRecord* profile, avi_ThumbnailInfo* thumbnail,
                                      avi_MarkHeaderInfo* markHeader);
// An M2PS content (part): its path in a buffer of pathLength bytes, size, profile summary,
// stream attributes, entry and seamless values.
uint32_t avi_edit_GetStreamAttributes(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                      uint32_t partIndex, uint32_t pathLength, char* path, uint64_t* size,
                                      avi_ProfileSummary* summary, avi_StreamAttr* stream, qmf_AviEntryId* entry,
                                      qmf_AviEntryId seamless[2]);
// The same on the date folders, then the scene after it: whether there is one, its position,
// entry and scene number.
uint32_t avi_edit_GetStreamAttributesAndNext(avi_AVIndexEditor* editor, const avi_ContentPosition* position,
                                             uint32_t partIndex, uint32_t pathLength, char* path, uint64_t* size,
                                             avi_ProfileSummary* summary, avi_StreamAttr* stream,
                                             qmf_AviEntryId* entry, qmf_AviEntryId seamless[2], uint8_t* nextExists,
                                             avi_ContentPosition* next, qmf_AviEntryId* nextEntry,
                                             uint32_t* nextScene);
// An AVCHD clip of the date folders: its mark number and the next clip's position and mark
// (none past the last clip of the last folder).
uint32_t avi_edit_GetNextAvchdContent(avi_AVIndexEditor* editor, const avi_ContentPosition* position,
                                      uint32_t* markNumber, uint8_t* nextExists, avi_ContentPosition* next,
                                      uint32_t* nextMarkNumber);
// A still's path and its judgement (state from 2, the read-only flag).
uint32_t avi_edit_GetDcfContentPath(avi_AVIndexEditor* editor, const avi_ContentPosition* position,
                                    uint32_t pathLength, char* path, uint32_t* state, uint8_t* attributeFlag);
// An M2PS content's part count and its judgement (state from 2).
uint32_t avi_edit_GetM2psPartCount(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                   uint32_t* partCount, uint32_t* state);
// ---- index file growth estimate --------------------------------------------------------
// The bytes each of the original and backup property files and the thumbnail picture file
// must grow by to take the property data and thumbnails of that many new contents (0 when
// long enough); a missing file 4114. GetFileGrowthFor takes the property data's count apart
// (0: the thumbnails'); GetFileGrowthAlt is GetFileGrowth under the accessor's other number.
uint32_t avi_edit_GetFileGrowth(avi_AVIndexEditor* editor, uint32_t contents, uint32_t* origGrowth,
                                uint32_t* bkupGrowth, uint32_t* thumbGrowth);
uint32_t avi_edit_GetFileGrowthFor(avi_AVIndexEditor* editor, uint32_t thumbContents, uint32_t propContents,
                                   uint32_t* origGrowth, uint32_t* bkupGrowth, uint32_t* thumbGrowth);
uint32_t avi_edit_GetFileGrowthAlt(avi_AVIndexEditor* editor, uint32_t contents, uint32_t* origGrowth,
                                   uint32_t* bkupGrowth, uint32_t* thumbGrowth);
// ---- the MPLS file check and the close of the index files ---------------------------------
// The check begun from state 11 (avi_edit_BeginMplsFileCheck): the reconstructor made and
// its index phase begun (state 12), run in batches, ended (13); its file phase begun for
// the caller's count (14), run, ended with the index files closed (15). Each step opens
// the property file the file state selects for reading; a refused state is 4102, and an
// error of a step is returned with the state left as it was. The end, from any state but
// 10: the consistent flag (1 unless the file phase ended with differences; a check given
// up earlier is consistent), the reconstructor deleted, the editor idle.
uint32_t avi_edit_BeginAviMplsCheck(avi_AVIndexEditor* editor, uint32_t* itemCount);
uint32_t avi_edit_RunAviMplsCheck(avi_AVIndexEditor* editor, uint32_t count, uint32_t* progress);
uint32_t avi_edit_EndAviMplsCheck(avi_AVIndexEditor* editor);
uint32_t avi_edit_BeginRealMplsCheck(avi_AVIndexEditor* editor, uint32_t count, void** itemRecord);
uint32_t avi_edit_RunRealMplsCheck(avi_AVIndexEditor* editor, uint32_t count, uint32_t* progress);
uint32_t avi_edit_EndRealMplsCheck(avi_AVIndexEditor* editor);
uint32_t avi_edit_EndMplsCheck(avi_AVIndexEditor* editor, uint8_t* consistent);
// The three index files closed, then they and "AVF_INFO" made hidden and read-only, in
// any state; an open index with a change not yet written or backed up still closes and
// is protected, answered with 4102.
uint32_t avi_edit_CloseAndProtectFiles(avi_AVIndexEditor* editor);
// ---- thumbnail slots ----------------------------------------------------------------------
// A content's thumbnail record (its 4-byte big-endian length, itself included, then the
// picture) written straight into the slots of the thumbnail picture file the index gives
// the entry, and read back without its length. A record of 4 to 12288 bytes (one slot)
// is taken; a setter's failure breaks the editor and asks for the original's restore, a
// getter changes no state. Positions are {date folder, content} of a kind; the list
// selector 0 the date folders, 1 the play lists. The readers give the set definition's
// thumbnail width and height.
uint32_t avi_edit_SetBasicThumbnailData(avi_AVIndexEditor* editor, qmf_AviEntryId entryId, uint32_t recordSize,
                                        const void* recordBuffer, const avi_DateTime* dateTime);
// The writer both setters call; the thumbnail slot is written straight, not through the
// SDK wrappers.
uint32_t SetBasicThumbnailData_NoUseSDK(avi_AVIndexEditor* editor, qmf_AviEntryId entryId, uint32_t recordSize,
                                        const void* recordBuffer);
uint32_t avi_edit_SetBasicThumbnailDataByPos(avi_AVIndexEditor* editor, uint32_t contentKind,
                                             const avi_ContentPosition* position, uint32_t recordSize,
                                             const void* recordBuffer, const avi_DateTime* dateTime);
// The reading of avi_edit_ReadThumbPicture, by the name the index core gives it.
uint32_t avi_edit_GetBasicThumbnailData(avi_AVIndexEditor* editor, qmf_AviEntryId entryId, uint32_t bufferSize,
                                        uint32_t* exists, uint32_t* dataSize, uint32_t* complete, uint32_t* bytesRead,
                                        void* buffer);
uint32_t avi_edit_GetEntryThumbnail(avi_AVIndexEditor* editor, qmf_AviEntryId entryId, uint32_t bufferSize,
                                    void* buffer, uint32_t* exists, uint32_t* dataSize, uint32_t* width,
                                    uint32_t* height);
uint32_t avi_edit_GetThumbnailData(avi_AVIndexEditor* editor, uint32_t contentKind, uint32_t listSelector,
                                   const avi_ContentPosition* position, uint32_t bufferSize, uint32_t* exists,
                                   uint32_t* dataSize, uint32_t* complete, uint32_t* bytesRead, void* buffer,
                                   uint32_t* width, uint32_t* height);
uint32_t avi_edit_IsThumbnailExist(avi_AVIndexEditor* editor, uint32_t contentKind,
                                   const avi_ContentPosition* position, uint8_t* flag);
// ---- movie division ----------------------------------------------------------------------
// A content divided keeps the first half at its access path; the second half follows it in
// its date folder (content number + 1) and in every list that held it. A kind not supported
// or at its content limit is refused with 4129, a play list that would exceed its item limit
// (each of its items of the content becomes two) with 4130.
struct avi_MarkPosition {
    uint32_t mplsIndex;      // from 0
    uint32_t playItemIndex;  // from 0
};
// One half of an M2PS movie divided inside a file: its duration, its file's size (low word
// first), directory kind and path, its extra block when the flag is set, its file's creation
// and modification date-times and the half's own date-time.
struct avi_M2psHalf {
    uint32_t durationMs;
    uint32_t sizeLow;
    uint32_t sizeHigh;
    uint8_t directoryKind;
    char path[21];
    uint8_t extraFlag;
    avi_AttrExchange extra;
    avi_DateTime fileCreation;
    avi_DateTime fileModification;
    avi_DateTime dateTime;
};
// One half of a divided AVCHD clip: its play item's place, its date-time, its duration and
// its extra block when the flag is set. The first half names the clip's play item t - 1 of
// its MPLS entry, the second the one behind it.
struct avi_AvchdHalf {
    avi_MarkPosition mark;
    avi_DateTime dateTime;
    uint32_t durationMs;
    uint8_t extraFlag;
    avi_AttrExchange extra;
};
// A position some user of the index is on (the content as a resume record names it) and
// whether the divide reports a half for it; the report kinds given beside the records: with
// the selector set 0 the first half, 1 the second (both changed), 3 the first (unchanged),
// 2 the scene in front of the division point; without it only 2 (else 4119); another 4114.
struct avi_DivideWatch {
    avi_ResumeRecord content;
    uint8_t reportSelector;
};
// What became of a watched position: found, the reported entry (0 none) with its content id
// (the two words exchanged), its creation date-time in its zone, whether it changed and its
// stored duration.
struct avi_DivideWatchResult {
    uint8_t found;
    qmf_AviEntryId entry;
    uint32_t contentIdLow;
    uint32_t contentIdHigh;
    avi_DateTime dateTime;
    uint8_t changed;
    uint32_t duration;
};
// The content of a kind at a position (list kind 0 or 1) or, with a part index n from 1, its
// n-th part (4114 past its parts).
uint32_t avi_edit_GetContentPart(avi_AVIndexEditor* editor, uint32_t listKind, uint32_t kind,
                                 const avi_ContentPosition* position, uint32_t partIndex, qmf_AviEntryId* entry);
// Kind 1 or 2: whether the content may be divided, and whether play list 1 holds it.
uint32_t avi_edit_CheckDivide(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId content,
                              uint8_t* inFirstPlayList);
// An M2PS movie of n parts divided in front of part a (2 .. n, else 4119): the halves' access
// paths, a - 1 and the parts the second half took.
uint32_t avi_edit_DivideM2PSContentAtPart(avi_AVIndexEditor* editor, const avi_ContentPosition* path,
                                          uint32_t partNumber, const avi_DateTime* dateTime,
                                          avi_ContentPosition* firstHalf, avi_ContentPosition* secondHalf,
                                          uint32_t* divisionPoint, uint32_t* partsMoved);
// An M2PS movie divided at a time point (split, in 90 kHz ticks) inside part q (1 .. n), or
// for a movie without parts q 0 (else 4119); the chain flag joins the halves.
uint32_t avi_edit_DivideM2PSContent(avi_AVIndexEditor* editor, const avi_ContentPosition* path, uint32_t divisionPoint,
                                    const avi_M2psHalf halves[2], uint8_t chain, uint32_t splitHigh,
                                    uint32_t splitLow, const avi_DateTime* dateTime, const avi_DivideWatch watches[2],
                                    const uint32_t reportKinds[2], avi_ContentPosition* firstHalf,
                                    avi_ContentPosition* secondHalf, uint32_t* divisionPointOut, uint32_t* partsMoved,
                                    avi_DivideWatchResult results[2]);
uint32_t avi_edit_DivideM2PSContentNoWatch(avi_AVIndexEditor* editor, const avi_ContentPosition* path,
                                           uint32_t divisionPoint, const avi_M2psHalf halves[2], uint8_t chain,
                                           uint32_t splitHigh, uint32_t splitLow, const avi_DateTime* dateTime,
                                           avi_ContentPosition* firstHalf, avi_ContentPosition* secondHalf,
                                           uint32_t* divisionPointOut, uint32_t* partsMoved);
// An AVCHD clip divided at a time point, its play item with it: the clip must be held by
// exactly one MPLS entry (none 4121, several 4131) at the halves' places (4131 otherwise).
uint32_t avi_edit_DivideAVCHDContent(avi_AVIndexEditor* editor, const avi_ContentPosition* path,
                                     const avi_AvchdHalf halves[2], const avi_DateTime* dateTime, uint32_t splitHigh,
                                     uint32_t splitLow, const avi_DivideWatch watches[2],
                                     const uint32_t reportKinds[2], avi_ContentPosition* firstHalf,
                                     avi_ContentPosition* secondHalf, avi_DivideWatchResult results[2]);
uint32_t avi_edit_DivideAVCHDContentNoWatch(avi_AVIndexEditor* editor, const avi_ContentPosition* path,
                                            const avi_AvchdHalf halves[2], const avi_DateTime* dateTime,
                                            uint32_t splitHigh, uint32_t splitLow, avi_ContentPosition* firstHalf,
                                            avi_ContentPosition* secondHalf);
// The mark numbers the two halves of a clip would have (the second half's play item index
// counted on from the marks before its MPLS entry, and the next), with the halves' paths;
// nothing changes (several referrers 4104).
uint32_t avi_edit_GetAVCHDDivideMarks(avi_AVIndexEditor* editor, const avi_ContentPosition* path,
                                      const avi_MarkPosition* firstHalfMark, const avi_MarkPosition* secondHalfMark,
                                      uint32_t* markNumber, uint32_t* nextMarkNumber, avi_ContentPosition* firstHalf,
                                      avi_ContentPosition* secondHalf);
// The report of one watched position after a divide of a kind (see avi_DivideWatch).
uint32_t avi_edit_GetDivideWatchResult(avi_AVIndexEditor* editor, uint32_t kind, uint8_t found, uint8_t reportSelector,
                                       uint32_t reportKind, qmf_AviEntryId firstHalfEntry,
                                       qmf_AviEntryId secondHalfEntry, const avi_ContentPosition* firstHalfPath,
                                       uint32_t divisionPoint, avi_DivideWatchResult* result);
// ---- editor: content deletion ----------------------------------------------------------
// A content (kind 0-5) forgotten with every tie cut, in this order: its linked parent, its
// linked children (those it owns deleted), the play lists' bodies and play lists holding it,
// the type-3 lists, its groups (a group left empty deleted), its parts (M2PS), its attached
// data entries and bookmarks, then the entry itself with its references (an AVCHD clip's
// MPLS entries losing its mark, one left without clips deleted). Its date folder goes with
// its last content; the cache's counts and, for its newest entries, the kind's last entries
// follow. A part of a content is refused (4119), a content without date or category folder
// is 4104. The first failure ends it; what was cut stays cut, and the caller records the
// edit or breaks the editor.
uint32_t avi_edit_DeleteContent(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId content, uint32_t time);
// The steps of the deletion, each on its own: the time is the stamp of what they change.
uint32_t avi_edit_UnlinkFromParent(avi_AVIndexEditor* editor, qmf_AviEntryId content);
uint32_t avi_edit_DeleteLinkedChildren(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t time);
uint32_t avi_edit_RemoveFromPlayLists(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId content, uint32_t time);
uint32_t avi_edit_RemoveFromType3Lists(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t time);
// With fromOrderedList the content leaves each group's ordered member list too, and an
// emptied group with a reference item of type 7 is reported (optional, else 0).
uint32_t avi_edit_LeaveGroups(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t time,
                              uint8_t fromOrderedList, qmf_AviEntryId* reportedGroup);
uint32_t avi_edit_DeleteChildren(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t time);
uint32_t avi_edit_DeleteType49Children(avi_AVIndexEditor* editor, qmf_AviEntryId content);
uint32_t avi_edit_DeleteDstReferences(avi_AVIndexEditor* editor, qmf_AviEntryId content);
uint32_t avi_edit_DeleteSrcReferences(avi_AVIndexEditor* editor, qmf_AviEntryId content);
uint32_t avi_edit_DeleteReferrers(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t time);
// The contents of the entries, in order, at the date-time: each group that one leaves empty
// and that has a reference item of type 7 reported at the content's index of the out array
// (0 otherwise). 4119 from the index is answered as 4114.
uint32_t avi_edit_DeleteContentsById(avi_AVIndexEditor* editor, uint32_t count, const qmf_AviEntryId* entries,
                                     const avi_DateTime* dateTime, qmf_AviEntryId* reportedGroups);
// Where a user of the index stands (kinds 1 and 2): the content as avi_edit_IsSameContentInFolder
// compares it (a compare flag 0 watches nothing), and what a deletion leaves there: whether
// the watched content was deleted and, for the newest first and the paths' deletions, the
// content that takes its place (the one in front of those deleted; {0, 0} and zeros for none)
// with its key, creation time (seconds and local date-time in its zone) and duration.
struct avi_WatchRecord {
    const char* name;  // the index's last-movie name, 16 bytes
    uint8_t compareFlag;
    qmf_AviEntryId expected;
    uint32_t keyHigh;
    uint32_t keyLow;
    const avi_DateTime* creation;
    uint32_t duration;
};
struct avi_WatchResult {
    uint8_t found;
    qmf_AviEntryId successorEntry;
    uint32_t successorDate;  // the successor's id {date folder, content}
    uint32_t successorContent;
    uint32_t keyHigh;
    uint32_t keyLow;
    uint32_t creationTime;
    avi_DateTime creation;
    uint32_t duration;
};
// count contents of the kind from the newest (newestFirst) or the oldest end, in passes of at
// most 1024; asking for more deletes them all. The deleted count is checked against the
// cache's (4114). The watch records (two, kinds 1 and 2 only; optional elsewhere) and results.
uint32_t avi_edit_RemoveRegisteredContents(avi_AVIndexEditor* editor, uint32_t kind, uint8_t newestFirst,
                                           uint32_t count, const avi_DateTime* dateTime,
                                           const avi_WatchRecord watches[2], uint32_t* deleted,
                                           avi_WatchResult results[2]);
// The contents at the ids (date folders), each resolved when its turn comes: a caller lists
// them from the highest down.
uint32_t avi_edit_RemoveRegisteredContentsByPath(avi_AVIndexEditor* editor, uint32_t kind, uint32_t count,
                                                 const avi_ContentPosition* ids, const avi_DateTime* dateTime,
                                                 const avi_WatchRecord watches[2], avi_WatchResult results[2]);
uint32_t avi_edit_DivideM2PSContentAtPart(avi_AVIndexEditor* editor, const char* accessPath, uint32_t partNumberA, const avi_DateTime* dateTime, char* firstHalfPath, char* secondHalfPath, uint32_t* v1, uint32_t* partsMoved);
uint32_t avi_edit_DivideM2PSContent(avi_AVIndexEditor* editor, const char* accessPath, uint32_t divisionPointQ, const avi_DateTime* twoM2PSHalf, uint8_t flagByte, uint32_t twoValues, const avi_DateTime* dateTime, const void* twoWatchRecords, uint32_t reportKinds, char* firstHalfPath, char* secondHalfPath, uint32_t* divisionPoint, uint32_t* partsMoved, uint32_t* twoWatchResults);
uint32_t avi_edit_DivideAVCHDContent(avi_AVIndexEditor* editor, const char* accessPath, const void* twoAVCHDHalf, const avi_DateTime* dateTime, uint32_t twoValues, const void* twoWatchRecords, uint32_t reportKinds, char* firstHalfPath, char* secondHalfPath, uint32_t* twoWatchResults);
uint32_t avi_edit_GetAVCHDDivideMarks(avi_AVIndexEditor* editor, const char* accessPath, uint32_t firstHalfMark, uint32_t secondHalfMark, uint32_t* markNumber, uint32_t* markNumber1, char* firstHalfPath, char* secondHalfPath);
uint32_t avi_edit_CheckDivide(avi_AVIndexEditor* editor, uint32_t kindK, uint32_t entryE);
uint32_t avi_edit_GetDivideWatchResult(avi_AVIndexEditor* editor, uint32_t seeTheWatch);
uint32_t avi_edit_SetCancelRequest(avi_AVIndexEditor* editor);
uint32_t avi_edit_ClearCancelRequest(avi_AVIndexEditor* editor);
uint32_t avi_edit_ModifyModOwnerID(avi_AVIndexEditor* editor, const avi_DateTime* dateTime);
uint32_t avi_edit_CheckState249(avi_AVIndexEditor* editor);
uint32_t avi_edit_CheckState245(avi_AVIndexEditor* editor);
uint32_t avi_edit_ResetState(avi_AVIndexEditor* editor);
uint32_t avi_edit_GetGrowthState(avi_AVIndexEditor* editor, uint32_t* state);
uint32_t avi_edit_GetIndexHeaderValue(avi_AVIndexEditor* editor, uint32_t* value, uint32_t* secondValue);
uint32_t avi_edit_GetDateFolderCount(avi_AVIndexEditor* editor, uint32_t kind, uint32_t* count);
// ---- AVCHD clips: mark numbers and attributes ---------------------------------------------
// A clip's mark number is its place among the clips of the one MPLS entry that references
// it, counted on from the marks of the MPLS entries before that one in the entry cache.
// The clip's attribute: its summary, then the picture flag (0 when the profile's flags word
// has bit 0x1000, else 1), the second flag (0 when it has 0x1000 or 0x8, else 1) and the
// scan code (2 for 0x1000; else 1 for 0x8, 0x100000 and 0x80000 all set, 0 for 0x8 and
// 0x100000 without 0x80000, 2 otherwise); without a profile 0, 0 and 2.
struct avi_AvchdAttribute {
    avi_ContentSummary summary;
    uint8_t pictureFlag;
    uint8_t secondFlag;
    uint32_t scanCode;
    uint32_t reserved;  // the accessor's record is 56 bytes
};
// The attribute of a clip at a position of a list (kind 2) or of the date folders, and its
// mark number; a clip without a known profile is reported valid, 1920 x 1080, aspect 16:9.
uint32_t avi_edit_GetAVCHDContentAttribute(avi_AVIndexEditor* editor, uint32_t listKind,
                                           const avi_ContentPosition* position, uint32_t* markNumber,
                                           avi_AvchdAttribute* attribute);
uint32_t avi_edit_GetAVCHDContentAttributeById(avi_AVIndexEditor* editor, const avi_ContentPosition* clip,
                                               uint32_t* markNumber, avi_AvchdAttribute* attribute);
uint32_t avi_edit_GetAVCHDAttribute(avi_AVIndexEditor* editor, qmf_AviEntryId clip, avi_AvchdAttribute* attribute);
// A profile's codes for the players: audio type (DAC3 0, LPCM 1, mp4a 2, other 8), second type
// (the channel count 1, 2 or 6, else 0), the two flags and the scan code as above (the scan
// code 2 for a kind other than 2), the frame-rate code, the bit rate's code with its found
// flag (the kind's table) and the bit rate itself; profile 0 keeps 8, 0, 0, 0, 2, 6, 0, 0, 0.
uint32_t avi_edit_GetProfileAttributes(avi_AVIndexEditor* editor, uint32_t kind, uint16_t profileNumber,
                                       uint32_t* audioType, uint32_t* secondTypeCode, uint8_t* pictureFlag,
                                       uint8_t* secondFlag, uint32_t* scanCode, uint32_t* frameRateCode,
                                       uint8_t* foundFlag, uint32_t* rateCode, uint32_t* bitRate);
uint32_t avi_edit_RegisterAVCHDContent(avi_AVIndexEditor* editor, const void* clipDescriptionDuration, const avi_DateTime* registerDateTime, const avi_DateTime* contentCreationAnd, uint32_t* markNumber, uint32_t* entryId, char* accessPath, uint8_t* newDateFolder);
// The mark number a new clip at an item index (from 0) of MPLS entry n (from 0) would get:
// only appended to an entry with clips (4119 before its last, 4114 for an entry without
// clips), or the first of the entry right after the last (4119 for another).
uint32_t avi_edit_GetNewMarkNo(avi_AVIndexEditor* editor, uint32_t mplsNumber, uint32_t itemIndex,
                               uint32_t* markNumber);
// 4121 for a clip no MPLS entry references or does not hold, 4104 for several referrers.
uint32_t avi_edit_GetClipMarkNo(avi_AVIndexEditor* editor, qmf_AviEntryId clip, uint32_t* markNumber,
                                qmf_AviEntryId* mplsEntry);
// The clip at a position (kind 2): its mark number and its duration in milliseconds.
uint32_t avi_edit_GetMarkNo(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                            uint32_t* markNumber, uint32_t* duration);
// The clip after (before) a position: in its folder, else the first of the next date folder
// (no next across play lists), or the last of the previous folder of the list; exists 0 and
// nothing else past either end.
uint32_t avi_edit_GetNextMprEntryId(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                    uint8_t* existsFlag, uint32_t* markNumber, avi_ContentPosition* next,
                                    uint32_t* duration);
uint32_t avi_edit_GetPrevMprEntryId(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                    uint8_t* existsFlag, uint32_t* markNumber, avi_ContentPosition* previous,
                                    uint32_t* duration);
// An entry's time-zone offset (the index's default for none) and its creation and
// modification times in seconds.
uint32_t avi_edit_GetContentTimes(avi_AVIndexEditor* editor, qmf_AviEntryId entry, int16_t* timeZoneOffset,
                                  uint32_t* creationTime, uint32_t* modificationTime);
// The entry's access path: its date folder's place among its category folder's folders and
// its place in the date folder, both from 1 (4114 when either is not found).
uint32_t avi_edit_GetIndexItem240(avi_AVIndexEditor* editor, uint32_t entry, avi_ContentPosition* accessPath);
uint32_t avi_edit_GetAVCHDContentAttribute(avi_AVIndexEditor* editor, const void* listSelector, const char* accessPath, uint32_t* markNumber, uint32_t* attribute);
uint32_t avi_edit_GetAVCHDContentAttributeById(avi_AVIndexEditor* editor, const avi_ContentPosition* clip, uint32_t* markNumber, uint32_t* attribute);
uint32_t avi_edit_GetProfileAttributes(avi_AVIndexEditor* editor, uint32_t kind2, uint32_t* audioType, uint32_t* secondTypeCode, uint8_t* pictureFlag, uint8_t* secondFlag, uint32_t* scanCode, uint32_t* frameRateCode, uint8_t* foundFlag, uint32_t* rateCode, uint32_t* bitRate);
uint32_t avi_edit_GetNewMarkNo(avi_AVIndexEditor* editor, uint32_t mPLSNumber, uint32_t itemIndex, uint32_t* markNumber);
uint32_t avi_edit_GetClipMarkNo(avi_AVIndexEditor* editor, uint32_t clipEntry, uint32_t* markNumber, uint32_t* optionallyTheMPLS);
uint32_t avi_edit_GetMarkNo(avi_AVIndexEditor* editor, const void* listSelector, const char* accessPath, uint32_t* markNumber, uint32_t* duration);
uint32_t avi_edit_GetNextMprEntryId(avi_AVIndexEditor* editor, const void* listSelector, const char* accessPath, uint8_t* existsFlag, uint32_t* markNumber, char* nextAccessPath, uint32_t* duration);
uint32_t avi_edit_GetPrevMprEntryId(avi_AVIndexEditor* editor, const void* listSelector, const char* accessPath, uint8_t* existsFlag, uint32_t* markNumber, char* previousAccessPath, uint32_t* duration);
uint32_t avi_edit_GetAVCHDAttribute(avi_AVIndexEditor* editor, uint32_t clipEntry, uint32_t* attribute);
uint32_t avi_edit_GetContentTimes(avi_AVIndexEditor* editor, uint32_t entry, int16_t* timeZoneOffset, uint32_t* creationTime, uint32_t* modificationTime);
// The entry's access path {category, folder number, content number} as one value.
uint32_t avi_edit_GetIndexItem240(avi_AVIndexEditor* editor, uint32_t entryId, uint32_t* accessPath);
// The content key of each entry in order (its two words, high first), read while idle from
// the original property file; the first failure ends the list and is the result (4119 for
// a missing array when the count is not 0).
struct avi_EntryValuePair {
    uint32_t high;
    uint32_t low;
};
uint32_t avi_edit_GetEntryValuePairs(avi_AVIndexEditor* editor, const qmf_AviEntryId* entries, uint32_t count,
                                     avi_EntryValuePair* pairs);
// The entries of the caller's merged records from the start record (one of them; none: the
// first) on that pass the group filter, at most capacity.
uint32_t avi_edit_FilterRecords(avi_AVIndexEditor* editor, const void* slotNumberList, uint32_t listLength, uint8_t keyContentFlag, const void* recordsOfFour, uint32_t recordCount, const void* startRecord, uint32_t capacity, uint32_t* count, uint32_t* entries);
uint32_t avi_edit_GetEntryGroupCount(avi_AVIndexEditor* editor, uint32_t entry, uint32_t* numberOfGroups);
uint32_t avi_edit_GetHolderRecord(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector, const avi_ContentPosition* accessPath, uint8_t* flag, void* v44ByteRecord);
uint32_t avi_edit_GetGroupKey(avi_AVIndexEditor* editor, uint32_t groupEntry, uint8_t* foundFlag, uint32_t* keyContent);
uint32_t avi_edit_IsGroupKeyContent(avi_AVIndexEditor* editor, uint32_t groupEntry, uint32_t content, uint8_t* isKeyContent, uint8_t* fromOrderedList);
uint32_t avi_edit_FindGroupSlotEntry(avi_AVIndexEditor* editor, uint32_t slotNumber, uint32_t extraNumber, uint32_t* entry);
// The open groups of the group folder (in no slot, with a reference item of type 7) from the
// start-th qualifying one (from 0) on, at most capacity of them; with filters (avi_GroupFilter
// each) only those with a member of a filter's kind whose access path lies at or before the
// filter's bound. A member's kind by its category folder: 0, 3, 4 or 5, none else.
struct avi_GroupFilter {
    uint32_t kind;
    uint32_t dateNumber, contentNumber;  // the bound: a date folder and a content in it, from 1
};
uint32_t avi_edit_ListGroups(avi_AVIndexEditor* editor, const void* filters, uint32_t filterCount, uint32_t start, uint32_t capacity, uint32_t* count, uint32_t* entries);
// An open group: in no slot, with a reference item of type 7. A member's kind by its
// category folder (0, 3, 4 or 5, else 7) with its access path; whether a path lies at or
// before a filter's bound.
uint32_t avi_edit_IsOpenGroup(avi_AVIndexEditor* editor, uint32_t group, uint8_t* open);
uint32_t avi_edit_GetMemberPlace(avi_AVIndexEditor* editor, uint32_t member, uint32_t* kind,
                                 avi_ContentPosition* accessPath);
uint32_t avi_edit_IsWithinFilter(const avi_ContentPosition* accessPath, const avi_GroupFilter* filter);
// The members of a group from the start-th (from 0) on, at most capacity of them, when the
// group is the one described: its slot and extra numbers, and at every position whose
// reference-item type is 5 an item of type 7 (without types, no item at all); else 4119.
// With the member filter only the members of a filter's kind at or before its bound.
struct avi_GroupMemberQuery {
    const uint32_t* itemTypes;
    uint32_t itemTypeCount;
    uint32_t slotNumber;
    uint32_t extraNumber;
    qmf_AviEntryId group;
    const avi_GroupFilter* filters;
    uint32_t filterCount;
    uint32_t start;
    uint32_t capacity;
    uint8_t memberFilter;
};
uint32_t avi_edit_ListGroupMembers(avi_AVIndexEditor* editor, const void* parameterBlock, uint32_t* count, uint32_t* entries);
// The merge of the typed lists 6, 8 and 7 in registration-time order, a record of four words
// a step: the time and the three lists' entries (0 where a list gave none); a record's entry
// is the first of them not 0. The three list values are the lanes' start positions (from 0).
// The first record, found 0 when there is none; the records from number position (from 0)
// on, at most count, with the flag whether more follow; the entries of the records from the
// positions on that pass the group filter (a member of one of their entries matching it, the
// parked key cleared first), at most capacity.
uint32_t avi_edit_ListMergedFiltered(avi_AVIndexEditor* editor, const void* slotNumberList, uint32_t listLength, uint8_t keyContentFlag, const void* threeListValues, uint32_t capacity, uint32_t* count, uint32_t* entries);
uint32_t avi_edit_GetMergedFirst(avi_AVIndexEditor* editor, const void* threeListValues, void* firstMergedRecord, uint8_t* moreFlag);
uint32_t avi_edit_ListMerged(avi_AVIndexEditor* editor, uint32_t position, void* recordArray, uint32_t count, uint32_t* recordCount, uint8_t* moreFlag);
// The merge from the first entries of the date-time's day on: the entry of the result list
// (6, 7 or 8) in the record whose entry of the list is the value; 4119 when none is.
uint32_t avi_edit_FindMergedByDate(avi_AVIndexEditor* editor, uint32_t value, uint32_t listNumber, const avi_DateTime* dateTime, uint32_t resultListNumber, uint32_t* entry);
// The entry of typed list n registered on the day of the date (local seconds) whose item 8
// holds the value, 0 when none.
uint32_t avi_edit_FindListEntryByDate(avi_AVIndexEditor* editor, uint32_t typedListNumber, uint32_t date, uint32_t value, uint32_t* entry);
// An entry's item 8 as {present, value}; its item 7 as a flag and the value.
uint32_t avi_edit_GetListItemInfo(avi_AVIndexEditor* editor, uint32_t entry, uint32_t* twoValues);
// A collection folder (entry type 3) of the typed lists 6, 7 and 8: its list number by its
// key's type byte, its registration date-time in its own zone (the default one when it has
// none) and the two values of its item 8 {present, value}.
uint32_t avi_edit_GetListItemAttr(avi_AVIndexEditor* editor, uint32_t entry, uint32_t* listNumber, avi_DateTime* registrationDateTime, uint32_t* twoValues);
uint32_t avi_edit_GetEntryPair284(avi_AVIndexEditor* editor, uint32_t entry, uint8_t* flag, uint32_t* value);
// The walk over the members of the open groups of the group folder, one member a step in
// group order with its group's key content (the first of a group's members flagged); the
// first call begins it afresh and hands out the walk the next steps take, found 0 past the
// last member. Only when idle.
struct avi_GroupMemberRecord {
    uint32_t firstMember;
    qmf_AviEntryId group;
    qmf_AviEntryId keyContent;
    qmf_AviEntryId member;
};
uint32_t avi_edit_FirstGroupMember(avi_AVIndexEditor* editor, void** iterator, uint8_t* found, void* record);
uint32_t avi_edit_GetGroupKeyContent(avi_AVIndexEditor* editor, uint32_t group, uint8_t* foundFlag, uint32_t* keyContent);
uint32_t avi_edit_MatchGroupFilter(avi_AVIndexEditor* editor, uint32_t content, const void* slotNumberList, uint32_t listLength, uint8_t keyContentFlag, uint8_t* matchFlag);
uint32_t avi_edit_GetPlayListBodyCount(avi_AVIndexEditor* editor, void* numberOfPlay);
uint32_t avi_edit_GetPlayListBodyItemCount(avi_AVIndexEditor* editor, uint32_t bodyNumber, uint32_t* itsItemCount);
uint32_t avi_edit_GetPlayListSubItem(avi_AVIndexEditor* editor, uint32_t bodyNumber, uint32_t subItemNumber, void* typeValueType);
uint32_t avi_edit_CountPlayListSubItems(avi_AVIndexEditor* editor, uint32_t bodyNumber, uint32_t* totalSubItem);
// The marks of two ids (0: none) of play-list body n as two avi_PlayListTypeRecord.
uint32_t avi_edit_GetPlayListMarks(avi_AVIndexEditor* editor, uint32_t bodyNumber, const uint32_t* twoMarkIds, void* twoMarkRecords);
uint32_t avi_edit_GetPlayListItemDetail(avi_AVIndexEditor* editor, const void* bodyNumberItem, void* itemRecord, uint32_t* converted);
uint32_t avi_edit_GetPlayListState(avi_AVIndexEditor* editor, uint32_t bodyNumber, uint32_t* threeValuesAnd, void* stateRecordConverted);
// The readers of a content's data blocks (kinds 1 and 2): its attribute record, or its part's
// (the part number as the info block's part index), as an avi_AttrExchange; its time records
// from the 1-based start, at most capacity of them, each in the 12-byte form the edits hand
// the index (five bytes of time, most significant first, three zero bytes, the flag word),
// with the total; the time-record header as an avi_TimeRecordHeader, current when written for
// the content's modification time, and with the switch the content's consistency (0, 1 or 2;
// an AVCHD clip 0 unjudged).
uint32_t avi_edit_GetContentAttr(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector, const avi_ContentPosition* accessPath, uint32_t partNumber, uint32_t* orOfIts);
uint32_t avi_edit_CheckContentRef(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* accessPath, uint32_t value, uint32_t selector, uint8_t* first, uint8_t* second);
uint32_t avi_edit_GetTimeRecords(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector, const avi_ContentPosition* accessPath, uint32_t start, uint32_t capacity, uint32_t* countCopied, uint32_t* totalCount, void* timeRecords);
uint32_t avi_edit_GetTimeRecordState(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector, const avi_ContentPosition* accessPath, uint32_t consistencySwitch, uint8_t* currentFlag, uint32_t* consistencyState, void* timeRecordHeader);
// A movie's duration in milliseconds (kinds 1 and 2) and with the switch its consistency
// (0, 1 or 2; an AVCHD clip 0 unjudged).
uint32_t avi_edit_GetContentDurationAt(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector, const avi_ContentPosition* accessPath, uint32_t consistencySwitch, uint32_t* consistencyState, uint32_t* durationInMilliseconds);
// The GPS readers (kinds 0 to 3, or an entry of type 17 or 18): the header as an
// avi_GpsHeader, current when written for the content's modification time, with the switch
// the content's consistency; the records as avi_GpsInformation, 120 bytes each, from the
// 1-based start, at most capacity of them, with the total.
uint32_t avi_edit_GetGpsState(avi_AVIndexEditor* editor, uint32_t entry, uint32_t consistencySwitch, uint8_t* currentFlag, uint32_t* consistencyState, void* gpsHeader);
uint32_t avi_edit_GetGpsStateAt(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector, const avi_ContentPosition* accessPath, uint32_t consistencySwitch, uint8_t* currentFlag, uint32_t* consistencyState, void* gpsHeader);
uint32_t avi_edit_GetGpsRecords(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector, const avi_ContentPosition* accessPath, uint32_t start, uint32_t capacity, uint32_t* countCopied, uint32_t* totalCount, void* records);
// The content count of each date folder of a kind from the first (from 1) on, at most
// capacity of them.
uint32_t avi_edit_GetDateContentsCountList(avi_AVIndexEditor* editor, uint32_t kind, uint8_t flag,
                                           uint32_t firstDateFolder, uint32_t capacity, uint32_t* counts,
                                           uint32_t* numberWritten);
uint32_t avi_edit_GetContentDurations(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector, const avi_ContentPosition* startAccessPath, uint32_t capacity, uint32_t* durations, uint32_t* numberWritten);
void* avi_edit_GetAviHandle(avi_AVIndexEditor* editor);
void** avi_edit_GetAviHandleAddr(avi_AVIndexEditor* editor);
// The first or last content of a list, or its first or last scene: found flag, entry, id
// ({1, 1} or {folder count, the last folder's content count}), child count (1 for a play
// list or a childless content). Found 0 when the list holds no content at that end.
uint32_t avi_edit_GetFirstContent(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint8_t* found,
                                  qmf_AviEntryId* entry, avi_ContentPosition* id, uint32_t* childCount);
uint32_t avi_edit_GetLastPosition(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint8_t* found,
                                  qmf_AviEntryId* entry, avi_ContentPosition* id, uint32_t* childCount);
// One step forward or back from a content id and scene number (0 none), into the scenes
// when the descend flag is set: moved flag, entry, new id, new scene number, child count
// and child count left. The first and the last content do not move (result 0, moved 0); a
// step forward on the play-list side stays in its play list.
uint32_t avi_edit_StepForward(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint8_t descend,
                              const avi_ContentPosition* id, uint32_t scene, uint8_t* moved, qmf_AviEntryId* entry,
                              avi_ContentPosition* newId, uint32_t* newScene, uint32_t* childCount,
                              uint32_t* childCountLeft);
uint32_t avi_edit_StepBack(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint8_t descend,
                           const avi_ContentPosition* id, uint32_t scene, uint8_t* moved, qmf_AviEntryId* entry,
                           avi_ContentPosition* newId, uint32_t* newScene, uint32_t* childCount,
                           uint32_t* childCountLeft);
// The same steps descending when they start from a scene (number not 0), where a content
// without scenes is scene 1.
uint32_t avi_edit_GetNextScene(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind,
                               const avi_ContentPosition* id, uint32_t scene, uint8_t* moved, qmf_AviEntryId* entry,
                               avi_ContentPosition* newId, uint32_t* newScene, uint32_t* childCount,
                               uint32_t* childCountLeft);
uint32_t avi_edit_GetPrevScene(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind,
                               const avi_ContentPosition* id, uint32_t scene, uint8_t* moved, qmf_AviEntryId* entry,
                               avi_ContentPosition* newId, uint32_t* newScene, uint32_t* childCount,
                               uint32_t* childCountLeft);
void* avi_edit_GetRcstHandle(avi_AVIndexEditor* editor);
void** avi_edit_GetRcstHandleAddr(avi_AVIndexEditor* editor);
uint8_t avi_edit_GetStrictJudge(avi_AVIndexEditor* editor);
// ---- the walk over the AVCHD clips ----------------------------------------------------------
// The clips of kind 2 in date-folder and content order, from a start {date folder, content}
// (both from 1) on, one a step; the first call begins the walk again and hands back the
// walk the next steps take. A step gives the clip's date folder and entry, its creation
// date-time in its own zone and its numbers, found 0 past the last clip. Only when idle.
struct avi_AvchdClipRecord {
    qmf_AviEntryId dateFolder;
    qmf_AviEntryId content;
    avi_DateTime creation;
    uint32_t folderNumber;
    uint32_t contentNumber;
};
uint32_t avi_edit_FirstAVCHDContent(avi_AVIndexEditor* editor, const avi_ContentPosition* start, void** iterator,
                                    uint8_t* found, avi_AvchdClipRecord* record);
uint32_t avi_edit_NextAVCHDContent(avi_AVIndexEditor* editor, void* iterator, uint8_t* found,
                                   avi_AvchdClipRecord* record);
uint32_t avi_edit_NextGroupMember(avi_AVIndexEditor* editor, void* iterator, uint8_t* found, void* record);
// ---- the run step of a play-list edit ------------------------------------------------------
// One step of the edit its begin opened (states 1 to 9): at most maxItems points, source
// contents or items, each step a whole change of the index recorded at the date-time. Both
// counts are the points done, but for the insertion of a date folder or of all contents:
// the contents inserted and the source contents visited. A step that does nothing (both 0)
// means the edit has run through. 4119 for a null argument, 4114 for an unknown mode or a
// point already done; a failing step breaks the editor with the index to be formatted.
uint32_t avi_edit_RunPlayListEdit(avi_AVIndexEditor* editor, uint32_t maxItems, const avi_DateTime* dateTime,
                                  uint32_t* done, uint32_t* visited);
// The step's workers. count entries put into play list p (from 1) from position q (from 1,
// the item count + 1 appends) on, within the type's item limit (4130 past it); state 2.
uint32_t avi_edit_InsertPlayListItems(avi_AVIndexEditor* editor, uint32_t type, uint32_t playList, uint32_t position,
                                      uint32_t count, const qmf_AviEntryId* ids, const avi_DateTime* dateTime);
// The type's contents from the source position {date folder, content} on (within its date
// folder with the single-folder flag), up to maxContents visited, put into the target
// {play list, position}; an M2PS content only when its file is consistent. The source
// moves on to the next content, {0, 0} past the last; {0, 0} does nothing. The date folder's
// step (state 3) and all contents' (state 4) take the edit's type.
uint32_t avi_edit_InsertPlayListFromPos(avi_AVIndexEditor* editor, uint32_t type, const avi_ContentPosition* target,
                                        avi_ContentPosition* source, uint32_t maxContents, uint8_t singleFolder,
                                        const avi_DateTime* dateTime, uint32_t* inserted, uint32_t* visited);
uint32_t avi_edit_InsertPlayListDate(avi_AVIndexEditor* editor, const avi_ContentPosition* target,
                                     avi_ContentPosition* source, uint32_t maxContents, const avi_DateTime* dateTime,
                                     uint32_t* inserted, uint32_t* visited);
uint32_t avi_edit_InsertPlayListAll(avi_AVIndexEditor* editor, const avi_ContentPosition* target,
                                    avi_ContentPosition* source, uint32_t maxContents, const avi_DateTime* dateTime,
                                    uint32_t* inserted, uint32_t* visited);

// A date's content count by its number, a date folder's, and the content at a position with
// the count avi_edit_GetContentAt gives, for a category and list kind.
uint32_t avi_edit_RegisterEntry(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind, const avi_ContentPosition* position, qmf_AviEntryId* contentEntryOut, uint32_t* contentCountOut);
uint32_t avi_edit_CountDateContents(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind, uint32_t number, uint32_t* countOut);
uint32_t avi_edit_CountFolderContents(avi_AVIndexEditor* editor, uint32_t category, qmf_AviEntryId dateFolder, uint32_t* countOut);
