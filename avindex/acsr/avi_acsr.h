// The AV index accessor: the object through which the still-camera side works on the AV
// index of one medium (CS_AviAcsr), and its helpers: the main state with its gate, the
// manager and the flash-info interface. The services every layer below shares (codes,
// records, the index file state, the file interface, the log, memory, clock, set
// definitions) are in avindex/port/avi_port_services.h, which this header includes.
//
// The object itself (Init, the gate, the dumps, the judges), its helpers and the index file
// life cycle over the engines (editor, agent, repairer) work; the other API operations that
// need an engine answer INT_ERCD_INTERNAL until the operations over them are built.
// avindex/README.md lists the names older callers use and the names here they map onto.
#pragma once

#include <cstddef>
#include <cstdint>

#include "avindex/port/avi_port_services.h"

struct CsFlashJournalOps;

// ---- the accessor's helper classes ---------------------------------------------------------

class CS_AviMainState {
public:
    // The engine the accessor holds: none (NOT_INIT, IDLE), the editor, the agent or the
    // repairer.
    static constexpr uint32_t NOT_INIT = 0;
    static constexpr uint32_t IDLE = 1;
    static constexpr uint32_t EDITOR_MODE = 2;
    static constexpr uint32_t AGENT_MODE = 3;
    static constexpr uint32_t REPAIRER_MODE = 4;
    void Init();
    uint32_t GetState();
    void SetState(uint32_t v32Bit);
    uint32_t CheckState(uint32_t aPICode);
    uint32_t CheckNotInitModeState(uint32_t aPICode);
    uint32_t CheckIdleModeState(uint32_t apiCode);
    uint32_t CheckEditorModeState(uint32_t apiCode);
    uint32_t CheckAgentModeState(uint32_t apiCode);
    uint32_t CheckRepairerModeState(uint32_t apiCode);
    const char* GetStateStr(uint32_t state);

private:
    uint32_t m_state = NOT_INIT;
};

// Packed BCD of 0..99 and back (the sum truncated to 8 bits).
class BcdUtil {
public:
    static uint8_t BinToBcd(uint8_t value);
    static uint8_t BcdToBin(uint8_t bcd);
};

// What the still-camera side hands the manager at its Init.
struct CS_AviAcsrMgrInitParam {
    uint32_t debugMessageHandle;
    uint32_t heapSize;
    uint32_t backupCacheSize;
    uint32_t registMax;
    uint32_t heapDivCount;
    uint8_t forceDetach;
};

// The process-wide manager of the accessors: their registry, one heap whose bottom is the
// backup cache shared by the writing accessors and whose rest is divided into the library
// regions of the accessors' engines, and the shared services it starts (the file interface,
// the binary log, the library's file and memory ports). Until Init succeeds the registry,
// heap and query operations answer INT_ERCD_SEQUENCE (the index look-ups the registry's
// size).
class CS_AviAcsrMgr {
public:
    // A registry row: the accessor (none: a free row), its backup cache slice and its
    // library region.
    struct Row {
        CS_AviAcsr* accessor;
        uint8_t* backupCache;
        uint32_t backupCacheSize;
        uint8_t* memory;
        uint32_t memorySize;
    };
    static uint32_t Init(const CS_AviAcsrMgrInitParam* param);
    static uint32_t Fin();
    static uint32_t GetState(uint32_t* v32Bit);
    static uint32_t RegistAcsr(CS_AviAcsr* accessor);
    static uint32_t UnregistAcsr(CS_AviAcsr* accessor);
    static uint32_t GetRegistIndex(const CS_AviAcsr* accessor);
    static uint32_t GetEmptyIndex();
    // A library region for the accessor: memory mode 0 one division, 1 two; direction 0
    // from the front of the library area, 1 from the back. With force detach, a region
    // that cannot be placed takes every region back (the other accessors leave their
    // modes) and is placed again.
    static uint32_t SetMemMode(CS_AviAcsr* accessor, uint32_t memoryMode, uint32_t direction, uint8_t** regionAddress,
                               CS_AviMem* mem);
    static uint8_t* NewHeap(CS_AviAcsr* accessor, uint32_t memoryMode, uint32_t direction, CS_AviMem* mem);
    static uint32_t DeleteHeap(CS_AviAcsr* accessor, const uint8_t* regionAddress);
    // A fixed slice of the backup cache (its size over the registry's), kept once given.
    static uint32_t SetFixDivideWritableAvi(CS_AviAcsr* accessor);
    // The backup cache divided between one or two accessors (none: 0).
    static uint32_t SetWritableAvi(CS_AviAcsr* accessorId1, CS_AviAcsr* accessorId2);
    static uint32_t GetRegistAcsrCount(uint32_t* count);
    static uint32_t GetRegistAcsrInfo(const CS_AviAcsr* accessor, uint8_t* flag);
    static uint32_t GetWritableAcsrCount(uint32_t* count);
    static uint32_t GetWritableAcsrInfo(const CS_AviAcsr* accessor, uint8_t* flag, uint8_t** address, uint32_t* size);
    static uint32_t GetHeapAllocatedAcsrCount(uint32_t* count);
    static uint32_t GetHeapAllocatedAcsrInfo(const CS_AviAcsr* accessor, uint8_t* flag, uint8_t** address, uint32_t* size);
    // A manager message (record 4143, or 4144 with a value) of up to 15 characters.
    static uint32_t SetLog(uint32_t recordCode, uint32_t level, uint32_t line, const char* text, uint32_t value);
    static void Dump();
    static uint32_t DumpAll();
    static uint8_t* GetHeap();

private:
    static void ReleaseResources();
};

// files' modification times, the update flags, the salvage and the unmount-restore
// information. Each operation goes to the attached flash-info accessor; with none attached
// the object keeps the same information in memory for its own life. A null argument (or a
// half above 1): INT_ERCD_INVALID_PARAM.
class CS_AviFlashIf {
public:
    // Attaches a flash-info accessor with the table of its calls (flashbackup/flashinfo/
    // cs_flash_journal.h), or detaches it (both null). An accessor without its table:
    // INT_ERCD_INVALID_PARAM, and none is attached.
    uint32_t SetFlashAcsr(const void* flashInfoAccessor, const CsFlashJournalOps* journal);
    uint32_t ClearDifferenceDubbingInfo(uint32_t slot, uint32_t half);
    uint32_t GetDifferenceDubbingInfo(uint32_t slot, void* record);
    uint32_t UpdateDifferenceDubbingInfo(uint32_t slot, const void* record);
    // Three date-time records, 2 bytes, three words (44 bytes).
    uint32_t GetAVIndexFileInfo(void* information);
    uint32_t GetAVIndexFileUpdateInfo(uint8_t* updatingOriginalFlag, uint8_t* updatingBackupFlag);
    uint32_t GetSalvageInfo(uint32_t* markType, void* information);
    uint32_t UpdateAVIndexFileModTimeInfo(const CS_AviDateTime* threeDateTimes);
    uint32_t GetUnmountRestoreInfo(uint8_t* initialisedFlag, CS_AviDateTime* threeDateTimes, uint32_t* value1, uint32_t* value2);
    uint32_t GetGRecInfoCache(uint8_t* presentFlag, void* gRecRecord);
    uint32_t GetGRecInfo(uint8_t* presentFlag, void* gRecRecord);
    uint32_t UpdateGRecInfo(const void* gRecRecord);

    static constexpr uint32_t kDubbingSlots = 2;
    static constexpr uint32_t kDubbingRecordSize = 224;
    static constexpr uint32_t kDubbingHalfSize = 104;
    static constexpr uint32_t kGRecSize = 64;

private:
    uint8_t m_bUnmountInit = 0;
    uint8_t m_bHasGRecInfo = 0;
    uint8_t m_grecInfo[kGRecSize] = {};
    CS_AviDateTime m_fileModTime[3] = {};
    uint32_t m_restoreValue1 = 1;
    uint32_t m_restoreValue2 = 0;
    uint32_t m_salvageType = 1;
    uint32_t m_salvageInfo = 0;
    uint8_t m_bUpdatingOrg = 0;
    uint8_t m_bUpdatingBck = 0;
    uint8_t m_dubbingInfo[kDubbingSlots][kDubbingRecordSize] = {};
    void* m_pFlashAcsr = nullptr;
    const CsFlashJournalOps* m_pJournal = nullptr;
};

// ---- the accessor -------------------------------------------------------------------------

struct avi_QueryInfo;
struct avi_DateTime;
struct avi_ContentPosition;
struct avi_ResumeKey;

// What the still-camera side hands an accessor at its Init.
struct CS_AviAcsrInitParam {
    char prefix[16];          // the medium's root, at most 15 characters used
    char separator;
    const void* flashAcsr;    // the flash-info accessor, or none
    const CsFlashJournalOps* flashOps;  // its calls (CS_FlashAcsr::JournalOps()), with one
    uint16_t ownerId;
    uint8_t contSupport[6];   // DCF, M2PS, AVCHD, LMODE, MP4-MPEG4, MP4-AVC
    uint32_t deviceType;      // 3 memory card, 5 internal flash
    uint8_t reserved[8];
    uint32_t editEntryCount;
};

// What GetFileInfo answers of one path: the folder flag, the attributes, the size and the
// creation, modification and access date-times (56 bytes).
struct CS_AviFileInformation {
    uint32_t folderFlag;          // 1: a folder
    uint8_t attributes[4];        // read-only, hidden, system, archive
    uint8_t moreAttributes;
    uint64_t size;
    CS_AviDateTime dateTime[3];   // creation, modification, access
};
static_assert(sizeof(CS_AviFileInformation) == 56);

// A content's place within one date (or play list) of a category: both numbers 1-based.
struct CS_AviEntryPos {
    uint32_t listNo;
    uint32_t contentNo;
};
// The play-thumbnail record of a content. The length is the file's size, all ones from 4 GiB
// on; a movie (categories 1 and 2) has neither length, its first two date-times nor the path
// in it. The thumbnail mode is 0 when the index holds the thumbnail, else 1.
struct CS_AviPlayThumbnailInfo {
    uint8_t found;
    uint32_t thumbnailWidth;
    uint32_t thumbnailHeight;
    uint32_t reserved[4];
    uint32_t fileKind;  // 0 one file, 1 a content of member files
    uint8_t reserved2[20];
    uint8_t thumbnailMode;
    uint32_t length;
    CS_AviDateTime created;  // local, with the content's offset
    CS_AviDateTime modified;
    char accessPath[44];
    CS_AviDateTime stampA;  // the file's two time stamps
    CS_AviDateTime stampB;
    uint32_t stream[13];  // the editor's stream values (avi_AvchdAttributeRecord)
};
// An AVCHD content's attributes as the still-camera API reads them: its creation time and
// second time (local, with the content's offset), its duration in milliseconds, whether its
// video attributes are known, the picture size, the pixel aspect ratio (0 4:3, 1 16:9,
// 3 unknown), and the frame duration with its valid flag.
struct CS_AviAvcHdContentAttribute {
    CS_AviDateTime created;
    CS_AviDateTime second;
    uint32_t durationMs;
    uint8_t videoValid;
    uint32_t width;
    uint32_t height;
    uint32_t aspect;
    uint8_t frameDurationValid;
    uint32_t frameDuration;
};
// A half of an M2PS movie divided at a time point, as the divide's caller describes it: its
// content's creation and modification date-times, its duration in milliseconds and, when the
// flag is set, its extra block as five {present, value} pairs.
struct CS_AviM2psDividePart {
    CS_AviDateTime creation;
    CS_AviDateTime modification;
    uint32_t durationMs;
    uint8_t extraFlag;
    uint32_t extra[10];
};

// The records RegisterM2PSContent and RegisterAVCHDContent read (their callers hand them as
// bytes): an M2PS file's eight attribute words (the words of its set definition's profile
// row), its duration in milliseconds, its seamless word and its attribute byte; an AVCHD
// clip's attribute words and byte, its MPLS number and item index in that MPLS entry (both
// from 0) and its duration in milliseconds.
struct CS_AviM2psContentRecord {
    uint32_t attributes[8];
    uint32_t durationMs;
    uint32_t seamless;
    uint8_t attributeByte;
};
static_assert(offsetof(CS_AviM2psContentRecord, durationMs) == 32 && offsetof(CS_AviM2psContentRecord, seamless) == 36 &&
              offsetof(CS_AviM2psContentRecord, attributeByte) == 40);
struct CS_AviAvchdContentRecord {
    uint32_t attributes[8];
    uint8_t attributeByte;
    uint32_t mplsNumber;
    uint32_t itemIndex;
    uint32_t durationMs;
};
static_assert(offsetof(CS_AviAvchdContentRecord, attributeByte) == 32 &&
              offsetof(CS_AviAvchdContentRecord, mplsNumber) == 36 &&
              offsetof(CS_AviAvchdContentRecord, itemIndex) == 40 && offsetof(CS_AviAvchdContentRecord, durationMs) == 44);

// One accessor per medium. Every operation carries an API code, passes the accessor's
// mode check and returns an internal error code.
class CS_AviAcsr {
public:
    CS_AviAcsr();
    ~CS_AviAcsr();

    uint32_t Init(const CS_AviAcsrInitParam* param);                                      // 2
    uint32_t FormatAVIndex(const uint8_t* idTail, uint32_t formatMode);                    // 216
    uint32_t AddBurstShotGroup(const CS_AviDateTime* time, uint32_t* groupEntry);          // 265
    uint32_t BreakupBurstShotGroup(uint32_t groupEntry);                                   // 266
    uint32_t GetGroupState(uint32_t groupEntry, uint8_t* flag, uint32_t* value);           // 269
    uint32_t CheckGroupMember(uint32_t groupEntry, uint32_t contentEntry, uint8_t* isMember,
                              uint8_t* heldExplicitly);                                    // 269
    uint32_t AddGroupMember(uint32_t groupEntry, uint32_t contentEntry);                   // 270
    uint32_t RemoveGroupMember(uint32_t groupEntry, uint32_t contentEntry);                // 271
    uint32_t UpdateGroupEntry(uint32_t groupEntry);                                        // 272

    // The rest of the API, by API code (none: a member without one); records are the
    // caller's and pass unchanged to the engine operation. Until the accessor is built
    // each answers INT_ERCD_INTERNAL.
    // The MPLS entries (play-list bodies), entry items, typed-list folders, groups and
    // thumbnails, in EDITOR_MODE only, each over its editor operation (records pass through
    // unchanged; the edits are stamped with the current date-time).
    uint32_t GetContentThumbnailData(uint32_t entryId, uint32_t bufferSize, void* buffer, uint8_t* foundFlag, uint32_t* dataSize, uint32_t* width, uint32_t* height);  // 302
    uint32_t GetContentItem9Info(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition, uint8_t* foundFlag, void* infoRecord);  // 301
    uint32_t SetContentItem9(uint32_t category, const CS_AviEntryPos* entryPosition, const uint32_t* item9Record);  // 300
    uint32_t GetContentMarkInfo(const CS_AviEntryPos* entryPosition, uint32_t* markNumber, uint32_t* sizeRecord);  // 299
    uint32_t UpdateMplsItems(uint32_t itemNumber);  // 298
    uint32_t GetPlayListItemCount(uint32_t itemNumber, uint32_t* count);  // 297
    uint32_t GetPlayListFolderCount(uint32_t* count);  // 296
    uint32_t FindMplsMark(uint32_t itemNumber, uint32_t index, void* record);  // 295
    uint32_t GetMplsTotalMarkCount(uint32_t itemNumber, uint32_t* count);  // 294
    uint32_t UpdateMplsRange(uint32_t itemNumber, uint32_t index, uint32_t count, void* twoRecords);  // 293
    uint32_t GetMplsListB(const uint32_t* keyRecord, void* record);  // 292
    uint32_t GetMplsFlags(uint32_t itemNumber, uint32_t* threeValues, void* record);  // 291
    // The value record: a type byte and a 32-bit value (the editor's sub-item).
    uint32_t SetMplsValueA(uint32_t itemNumber, const void* valueRecord, uint32_t* result);  // 290
    uint32_t AddMplsItem(uint32_t itemNumber, const CS_AviEntryPos* entryPosition, const void* record, uint32_t* result);  // 289
    uint32_t SetMplsRecord(uint32_t itemNumber, const void* record, uint32_t* result);  // 288
    uint32_t SetMplsInfoB(uint32_t itemNumber, const void* record);  // 287
    uint32_t NewMpls(uint32_t itemNumber);  // 286
    uint32_t SetEntryItem7(uint32_t entryId, uint32_t value);  // 285
    uint32_t GetEntryItem7(uint32_t entryId, uint8_t* flag, uint32_t* value);  // 284
    uint32_t FindDateFolderEntry(uint32_t entryId, uint32_t kind, uint32_t* value, uint8_t* flag);  // 283
    uint32_t GetDateContentItems(uint32_t position, void* records, uint32_t count, uint32_t* recordCount, uint8_t* moreFlag);  // 282
    uint32_t GetCollectionItemList(const void* slotList, uint32_t listLength, uint8_t keyContentFlag, const void* records, uint32_t recordCount, const void* startRecord, uint32_t capacity, uint32_t* list, uint32_t* count);  // 281
    uint32_t GetDateCollectionItemList(const void* slotList, uint32_t listLength, uint8_t keyContentFlag, const void* threeListValues, uint32_t capacity, uint32_t* list, uint32_t* count);  // 280
    uint32_t SetEntryItem8(uint32_t entryId, uint32_t value);  // 279
    uint32_t GetEntryItem8(uint32_t entryId, uint8_t* flag, uint32_t* value);  // 278
    uint32_t CreateDateCollectionFolder(uint32_t listType, uint32_t position, const CS_AviDateTime* dateTime, uint32_t* entryId);  // 277
    uint32_t FindDateCollectionFolder(uint32_t value, uint32_t listNumber, const CS_AviDateTime* dateTime, uint32_t resultListNumber, uint32_t* entryId);  // 276
    uint32_t FindCollectionFolder(uint32_t listNumber, uint32_t date, uint32_t value, uint32_t* entryId);  // 275
    uint32_t GetCollectionFolderInfo(uint32_t entryId, uint32_t* listNumber, CS_AviDateTime* registration, uint32_t* twoValues);  // 274
    uint32_t GetCachedEntry(uint32_t slotNumber, uint32_t extraNumber, uint32_t* entry);  // 273
    uint32_t SearchGroups(const void* filters, uint32_t filterCount, uint32_t start, uint32_t capacity, uint32_t* list, uint32_t* count);  // 268
    uint32_t SearchGroupMembers(const void* parameterBlock, uint32_t* count, uint32_t* list);  // 267
    uint32_t GetContentIdList(const void* entryIdList, uint32_t count, void* record);  // 242
    // The nearest content at or before the position of the category's date list whose id is not
    // in the caller's list, with its local creation date-time (entry 0 when there is none).
    uint32_t FindPrevUnlistedContent(uint32_t category, const CS_AviEntryPos* position, uint32_t count, const uint32_t* idList, uint32_t* entryId, CS_AviDateTime* creationDateTime);  // 241
    // The access path of a content's entry id.
    uint32_t GetIndexItem240(uint32_t entryId, CS_AviEntryPos* entryPosition);  // 240
    uint32_t GetContentAtOffset(uint32_t category, const CS_AviEntryPos* position, uint32_t offset, uint32_t* entryId, CS_AviEntryPos* position2, CS_AviDateTime* dateTime);  // 239
    uint32_t GetLastContent(uint32_t category, uint8_t* foundFlag, CS_AviEntryPos* position, uint32_t* memberCount);  // 238
    uint32_t GetLastContentTime(uint32_t category, uint32_t* entryId, CS_AviEntryPos* position, CS_AviDateTime* creationDateTime);  // 238
    // A date record is a date-time record of which only the date counts.
    uint32_t GetDateFolderTimes(const CS_AviDateTime* dateRecord, CS_AviDateTime* dateTime);  // 236
    uint32_t CheckEditorState235();  // 235
    // The walk over the open groups' members (avi_GroupMemberRecord each): the first call hands
    // out the walk its next steps take.
    uint32_t GetIndexItem234(void* iterator, uint8_t* v8BitFlag, void* record);  // 234
    uint32_t GetGroupSetInfo(void** iterator, uint8_t* v8BitFlag, void* record);  // 233
    uint32_t CheckEngineState232(const void* record);  // 232
    // The walk over the AVCHD clips from a start position (avi_AvchdClipRecord each), the same.
    uint32_t GetIndexItem231(void* iterator, uint8_t* v8BitFlag, void* record);  // 231
    uint32_t CountType12Entries(const CS_AviEntryPos* start, void** iterator, uint8_t* v8BitFlag, void* record);  // 230
    uint32_t EndMergedContents();  // 229
    uint32_t GetNextMergedContents(uint32_t* count);  // 228
    uint32_t BeginMergedContents(uint32_t batchSize, uint32_t totalLimit, const void* categoryList, const void* startPositionList, uint32_t laneCount, void* array);  // 227
    uint32_t GetContentCount(uint32_t category, uint32_t* count);  // 225
    uint32_t GetGroupMemberCount(uint32_t groupKind, uint32_t* memberCount);  // 224
    uint32_t GetContentGroups(uint32_t contentEntryId, uint32_t startIndex, uint32_t count, uint8_t* arrayOfCount);  // 223
    uint32_t GetContentGroupCount(uint32_t entryId, uint32_t* v32BitValue);  // 222
    // A content out of the groups of the old records and into those of the new records (group
    // descriptors, as many as each count).
    uint32_t SetContentAttributes(uint32_t entryId, uint32_t leaveCount, const void* oldRecords, uint32_t joinCount, const void* newRecords);  // 221
    uint32_t GetDateFolderItem5(uint32_t category, const CS_AviDateTime* dateRecord, void* item5Record);  // 220
    uint32_t SetDateFolderItem5(uint32_t category, const void* dateRecord, uint32_t value);  // 219
    uint32_t GetAviFolderName(uint32_t bufferLength, uint32_t nameLength, char* rootPathBuffer, uint32_t* separatorCharacter, char* folderNameBuffer);  // 218
    uint32_t GetNewestFolderContent(uint32_t folderCount, const void* groupCodeList, const void* collectionFolderList, const void* acceptedTypeList, uint32_t itsCount, uint32_t* entryId);  // 215
    uint32_t GetMergedFolderContents(uint32_t folderCount, const void* groupCodeList, const void* collectionFolderList, const void* acceptedTypeList, uint32_t itsCount, uint8_t withDateFlag, const void* acceptedFormatList, uint32_t itsCount2, uint32_t skipCount, uint32_t maximum, uint8_t visibleOnlyFlag, void* idList, uint32_t* count, uint8_t* stopFlag);  // 214
    uint32_t GetMergedFolderContentCount(uint32_t folderCount, const void* groupCodeList, const void* collectionFolderList, const void* acceptedTypeList, uint32_t itsCount, uint32_t value, uint32_t* total);  // 213
    uint32_t GetContentCollections(uint32_t contentEntryId, uint32_t startIndex, uint32_t count, uint8_t* arrayOfCount);  // 212
    uint32_t GetContentCollectionCount(uint32_t contentEntryId, uint32_t* count);  // 211
    uint32_t GetGroupCollections(uint32_t groupCode, const void* acceptedFormatList, uint32_t itsCount, uint32_t skip, uint32_t maximum, uint8_t visibleOnlyFlag, uint32_t* deliveredCount, void* folderList, void* placeList);  // 210
    // The items of the lists (avi_ListItemRef each) split into rows by date: the rows'
    // cumulative member counts and date-times, the rows' items written to the table.
    uint32_t AddCollectionItems(uint32_t listCount, const void* lists, const void* cumulativeCounts, uint32_t rowCount, const void* rowDateTimes, void* itemTable);  // 209
    uint32_t InsertCollectionItems(uint32_t entryId, uint32_t count, const void* entryRecords, uint32_t recordCount, const void* resultRecords);  // 208
    uint32_t GetFolderTagRecord(uint32_t groupCode, uint32_t collectionFolderEntry, uint32_t bufferLength, uint32_t* codeClass, uint8_t* flag, uint16_t* bodyLength, void* bodyBuffer);  // 207
    uint32_t SetFolderTagRecord(uint32_t groupCode, uint32_t collectionFolderEntry, uint32_t codeClass, uint8_t flag, uint16_t bodyLength, const void* body);  // 206
    uint32_t GetCollectionFolderItem5(uint32_t groupCode, uint32_t collectionFolderEntry, void* item5Record);  // 205
    uint32_t SetCollectionFolderItem5(uint32_t groupCode, uint32_t collectionFolderEntry, uint32_t value);  // 204
    uint32_t GetCollectionFolderTime(uint32_t groupCode, uint32_t collectionFolderEntry, CS_AviDateTime* dateTime);  // 203
    uint32_t UpdateCollectionFolderTimes(uint32_t groupCode, uint32_t collectionFolderEntry, const CS_AviDateTime* creationDateTime, const CS_AviDateTime* modificationDateTime);  // 202
    uint32_t DeleteCollectionFolder(uint32_t groupCode, uint32_t collectionFolderEntry);  // 201
    uint32_t CreateCollectionFolder(uint32_t groupCode, const CS_AviDateTime* creationDateTime, const CS_AviDateTime* modificationDateTime, uint32_t* collectionFolderEntry);  // 200
    uint32_t GetDateContentsAcrossCategories(const CS_AviDateTime* dateRecord, const void* laneList, uint32_t laneCount, const void* acceptedFormatList, uint32_t itsCount, uint32_t skipCount, uint32_t maximum, uint8_t visibleOnlyFlag, uint32_t* count, void* idList);  // 198
    uint32_t GetDateListAcrossCategories(const void* laneList, uint32_t laneCount, const void* acceptedFormatList, uint32_t itsCount, const CS_AviDateTime* fromDateRecord, const CS_AviDateTime* toDateRecord, uint32_t maximum, uint8_t visibleOnlyFlag, uint32_t* count, CS_AviDateTime* dateRecordList);  // 197
    // A content's child entries, extension data, consistency and GPS records, in EDITOR_MODE
    // only (the child entries in REPAIRER_MODE too; the option switches in every state).
    uint32_t SetEditorOption263();  // 263
    uint32_t ClearEditorOption262();  // 262
    uint32_t GetContentChildInfo(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition, uint32_t partNumber, uint8_t* v40ByteRecord);  // 261
    uint32_t UpdateContentChildInfo(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t partIndex, const void* record);  // 260
    uint32_t SetContentExtData(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t value, const void* record);  // 259
    uint32_t GetContentExtFlags(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t value, uint32_t selector, uint8_t* first, uint8_t* second);  // 258
    uint32_t GetContentExtFlags90kHz(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t value, uint8_t* first, uint8_t* second);  // 258
    // Time records of 12 bytes.
    uint32_t GetContentRecordList257(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition, uint32_t start, uint32_t count, void* records, uint32_t* copied, uint32_t* total);  // 257
    uint32_t GetContentFileState(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition, uint8_t checkFlag, uint8_t* currentFlag, uint32_t* state, void* header);  // 256
    uint32_t GetContentFileStateShort(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition, uint8_t checkFlag, uint32_t* state, void* header);  // 256
    uint32_t UpdateContentInfo255(uint32_t category, const CS_AviEntryPos* entryPosition, const void* listHeader, const void* records);  // 255
    // GPS records of 120 bytes.
    uint32_t GetConsistencyRecords(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition, uint32_t start, uint32_t count, void* buffer, uint32_t* copied, uint32_t* total);  // 254
    uint32_t GetContentGpsRepresentativeInfo(uint32_t entryId, uint32_t checkFlag, uint8_t* currentFlag, uint32_t* state, uint32_t* header);  // 253
    uint32_t GetContentConsistencyShort(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition, uint8_t checkFlag, uint32_t* state, uint32_t* header);  // 252
    uint32_t GetContentConsistency(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition, uint8_t checkFlag, uint8_t* currentFlag, uint32_t* state, uint32_t* header);  // 252
    // The GPS record of 251 and 250 is the editor's avi_GpsData (the GPS header and its records).
    uint32_t SetContentGpsRepresentativeInfo(uint32_t entryId, const void* gpsRecord, uint32_t value);  // 251
    uint32_t UpdateContentInfo250(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t* gpsRecord, uint32_t value);  // 250
    uint32_t GetDateContentsCountList(uint32_t category, uint32_t start, uint32_t count, uint32_t* list, uint32_t* written);  // 249
    uint32_t GetContentDurationList(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t count, uint32_t* list, uint32_t* written);  // 248
    // Difference dubbing: per slot (0 or 1) and kind (2 AVCHD, 1 M2PS) the content a dubbing
    // has copied up to, kept in the flash information with the caller's 64 bytes of data; the
    // editor judges it as a resume record.
    uint32_t GetDifferenceDubbingContent(uint32_t dubbingSlot, uint32_t dubbingKind, const CS_AviEntryPos* entryPosition, uint32_t part, uint8_t* foundFlag, uint8_t* data64);  // 193
    // The first flag: contents from the dubbed one on; the second is 0.
    uint32_t CheckDifferenceDubbingInfo(uint32_t dubbingSlot, uint32_t dubbingKind, uint8_t* firstFlag, uint8_t* secondFlag);  // 192
    uint32_t ClearDifferenceDubbingInfo(uint32_t dubbingSlot, uint32_t dubbingKind);  // 191
    uint32_t UpdateDifferenceDubbingInfo(uint32_t dubbingSlot, uint32_t dubbingKind);  // 190
    uint32_t SetDifferenceDubbingInfo(uint32_t dubbingSlot, uint32_t dubbingKind, const CS_AviEntryPos* entryPosition, uint32_t part, uint32_t steps, uint8_t dataFlag, const uint8_t* data64);  // 189
    // An imported AVCHD clip: its MPLS number, item index and duration, its clip description
    // (avi_ClipDescription, whose creation zone the registration time takes), profile
    // (avi_Profile) and mark table (avi_MarkTable); the value must be non-zero.
    uint32_t WriteSubEntryTable184(uint32_t mplsNumber, uint32_t itemIndex, uint32_t duration, const void* clip, const void* profile, const void* marks, uint32_t value, uint32_t* contentEntry, CS_AviEntryPos* entryPosition, uint8_t* newDateFolder);  // 184
    // The content head (two date-times), the profile record (96 bytes) and the stream summary.
    uint32_t GetContentProfileInfo(const CS_AviEntryPos* entryPosition, uint32_t listKind, void* head, void* profile, void* streams);  // 183
    // A movie's (kind 1 or 2) attribute record (avi_ContentAttribute), profile record,
    // thumbnail (avi_ThumbnailInfo, its data buffer the caller's) and mark header, in the
    // play lists (182) or the date folders (181); the count must be non-zero.
    uint32_t GetContentProfileRecords182(uint32_t kind, const CS_AviEntryPos* entryPosition, uint32_t partIndex, void* attribute, void* profile, void* thumbnail, void* markHeader, uint32_t count);  // 182
    uint32_t GetContentProfileRecords181(uint32_t kind, const CS_AviEntryPos* entryPosition, uint32_t partIndex, void* attribute, void* profile, void* thumbnail, void* markHeader, uint32_t count);  // 181
    // What the original and backup property files and the thumbnail file must grow by for that
    // many new contents (179: thumbnails and property data apart).
    uint32_t GetIndexFileCapacity180(uint32_t contents, uint32_t* origGrowth, uint32_t* bkupGrowth, uint32_t* thumbGrowth);  // 180
    uint32_t GetIndexFileCapacity179(uint32_t thumbContents, uint32_t propContents, uint32_t* origGrowth, uint32_t* bkupGrowth, uint32_t* thumbGrowth);  // 179
    uint32_t GetIndexFileCapacity178(uint32_t contents, uint32_t* origGrowth, uint32_t* bkupGrowth, uint32_t* thumbGrowth);  // 178
    // An M2PS content's (part's) path, size, profile summary (avi_ProfileSummary), stream
    // attributes (avi_StreamAttr), entry and two seamless values; 177 on the date folders with
    // the scene after it.
    uint32_t GetContentAccessInfo177(const CS_AviEntryPos* entryPosition, uint32_t partIndex, uint32_t pathLength, char* path, uint64_t* size, void* summary, void* stream, uint32_t* entry, uint32_t* seamless2, uint8_t* nextExists, CS_AviEntryPos* next, uint32_t* nextEntry, uint32_t* nextScene);  // 177
    // An AVCHD clip's mark number and the next clip's position and mark number.
    uint32_t GetContentReferences176(const CS_AviEntryPos* entryPosition, uint32_t* markNumber, uint8_t* nextExists, CS_AviEntryPos* next, uint32_t* nextMarkNumber);  // 176
    // Where the dubbing resumes: whether the index is the one dubbed, the contents from there
    // on, the position and part, and whether it is the dubbed content itself (then its data).
    uint32_t GetDifferenceDubbingList(uint32_t dubbingSlot, uint32_t dubbingKind, uint8_t* nameMatch, uint32_t* remaining, CS_AviEntryPos* entryPosition, uint32_t* part, uint8_t* foundFlag, uint8_t* data64);  // 175
    uint32_t GetContentAccessInfo174(const CS_AviEntryPos* entryPosition, uint32_t partIndex, uint32_t pathLength, char* path, uint64_t* size, void* summary, void* stream, uint32_t* entry, uint32_t* seamless2);  // 174
    // An M2PS content's part count and its files' judgement, in the play lists (173) or the
    // date folders (170).
    uint32_t CheckContentFiles173(const CS_AviEntryPos* entryPosition, uint32_t* partCount, uint32_t* state);  // 173
    // A still's path into a buffer of the given length, its file's judgement and read-only flag.
    uint32_t GetContentFilePath(const CS_AviEntryPos* entryPosition, uint32_t pathLength, char* path, uint32_t* state, uint32_t* readOnly);  // 172
    uint32_t GetContentAccessInfo171(const CS_AviEntryPos* entryPosition, uint32_t partIndex, uint32_t pathLength, char* path, uint64_t* size, void* summary, void* stream, uint32_t* entry, uint32_t* seamless2);  // 171
    uint32_t CheckContentFiles170(const CS_AviEntryPos* entryPosition, uint32_t* partCount, uint32_t* state);  // 170
    uint32_t SetWritableAvi(void* backupCacheAddress, uint32_t backupCacheSize);
    static uint32_t PrintLogString(uint32_t messageId, uint32_t module, uint32_t secondValue, uint32_t thirdValue, uint32_t line);
    uint32_t GetSetSpecValue85(uint32_t kind, uint32_t* v32BitValue);  // 85
    uint32_t GetSetSpecValue84(uint32_t kind, uint32_t* v32BitValue);  // 84
    // The original and backup property files' and the thumbnail picture file's paths, each
    // into a buffer of kAviFilePathSize bytes cleared first.
    static constexpr size_t kAviFilePathSize = 100;
    uint32_t MakeAviFilePaths(char* originalPropPath, char* backupPropPath, char* thumbPictPath);
    uint32_t EndRealMplsFileInfoLoadForCheck();  // 169
    uint32_t RunRealMplsFileInfoLoadForCheck(uint32_t count, uint32_t* progress);  // 168
    uint32_t BeginRealMplsFileInfoLoadForCheck(uint32_t count, void** itemRecord);  // 167
    uint32_t EndAviMplsFileInfoLoadForCheck();  // 166
    uint32_t RunAviMplsFileInfoLoadForCheck(uint32_t count, uint32_t* progress);  // 165
    uint32_t BeginAviMplsFileInfoLoadForCheck(uint32_t* itemCount);  // 164
    uint32_t SetEditorCheckState();  // 162
    // The engine's query information (into the flash information's GRec record) and its
    // three file times, failures recorded under the calling API code; a null engine is 0.
    uint32_t SyncGRecInfoFromAgent(uint32_t callingAPICode, void* engine);
    uint32_t SyncGRecInfoFromRepairer(uint32_t callingAPICode, void* engine);
    uint32_t SyncGRecInfoFromEditor(uint32_t callingAPICode, void* engine);
    uint32_t SyncFileTimesFromAgent(uint32_t callingAPICode, void* engine);
    uint32_t SyncFileTimesFromRepairer(uint32_t callingAPICode, void* engine);
    uint32_t SyncFileTimesFromEditor(uint32_t callingAPICode, void* engine);
    uint32_t RenewAVIndexForRescue(const void* v4ByteIdentifier, uint32_t value);  // 159
    uint32_t GetSalvageType(uint8_t* salvageFlag);  // 135
    uint32_t SetInitialFileSizes(const char* rootPath, uint32_t separatorCharacter);
    uint32_t GetPrevPlayListContent(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t v32BitValue, uint32_t stepCount, uint16_t v16BitName, uint8_t* foundFlag, char* nameBuffer, CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2, uint32_t* v32BitValue3, uint32_t* v32BitValue4, uint8_t* v16ByteRecord);  // 106
    uint32_t GetPrevDateContent(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t v32BitValue, uint32_t stepCount, uint16_t v16BitName, uint8_t* foundFlag, char* nameBuffer, CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2, uint32_t* v32BitValue3, uint32_t* v32BitValue4, uint8_t* v16ByteRecord);  // 102
    uint32_t GetNextPlayListContent(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t v32BitValue, uint32_t stepCount, uint16_t v16BitName, uint8_t* foundFlag, char* nameBuffer, CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2, uint32_t* v32BitValue3, uint32_t* v32BitValue4, uint8_t* v16ByteRecord);  // 105
    uint32_t GetNextDateContent(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t v32BitValue, uint32_t stepCount, uint16_t v16BitName, uint8_t* foundFlag, char* nameBuffer, CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2, uint32_t* v32BitValue3, uint32_t* v32BitValue4, uint8_t* v16ByteRecord);  // 101
    uint32_t GetPrevAvchdPlayListContent(const CS_AviEntryPos* entryPosition, uint32_t stepCount, uint8_t* foundFlag, uint32_t* v32BitValue, CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2);  // 104
    uint32_t GetPrevAvchdDateContent(const CS_AviEntryPos* entryPosition, uint32_t stepCount, uint8_t* foundFlag, uint32_t* v32BitValue, CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2);  // 100
    uint32_t GetNextAvchdPlayListContent(const CS_AviEntryPos* entryPosition, uint32_t stepCount, uint8_t* foundFlag, uint32_t* v32BitValue, CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2);  // 103
    uint32_t GetNextAvchdDateContent(const CS_AviEntryPos* entryPosition, uint32_t stepCount, uint8_t* foundFlag, uint32_t* v32BitValue, CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2);  // 99
    uint32_t GetPlayListContentFileRecords(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t key, uint32_t startIndex, uint32_t count, void* records, uint32_t* delivered, uint32_t* total);  // 96
    uint32_t GetDateContentFileRecords(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t key, uint32_t startIndex, uint32_t count, void* records, uint32_t* delivered, uint32_t* total);  // 95
    // The worker of both: the list kind, 0 the date list, 1 the play list.
    uint32_t ReadContentFileRecords(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition, uint32_t key, uint32_t startIndex, uint32_t count, void* records, uint32_t* delivered, uint32_t* total);
    // A content's marks (avi_MarkRecord each) with their header's 16-bit value and 16 bytes.
    uint32_t WriteSubEntryTable92(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t partIndex, uint32_t value16, const void* headerBytes, uint32_t count, uint32_t unused, uint32_t baseTimeHigh, uint32_t baseTimeLow, void* records);  // 92
    uint32_t CreateAVIndex(const void* v4ByteIdentifier);  // 3
    uint32_t ReadAVIndexFile(uint8_t skipCacheFlag, uint32_t* word);  // 4
    uint32_t FlushAVIndexFile();  // 5
    uint32_t CloseAVIndexFile();  // 8
    uint32_t BackupAVIndexFile();  // 17
    // Full copy set: the whole original into the backup (refused in the repair mode).
    uint32_t BackupAVIndexFile(uint8_t fullCopy);  // 17
    // Block, SDK and format version, when all three are given.
    static void GetVersion(uint32_t* blockVersion, uint32_t* sdkVersion, uint32_t* formatVersion);  // 37
    uint32_t UnloadAVIndex();  // 72
    uint32_t NewEditor(const void* queryInformationRecord);  // 147
    uint32_t DeleteEditor();  // 148
    uint32_t NewRepairer(uint8_t replaceFlag);  // 149
    uint32_t NewRepairerForRescue(uint32_t repairType);  // 149
    uint32_t DeleteRepairer();  // 150
    uint32_t NewAgent();  // 151
    uint32_t DeleteAgent();  // 152
    void SetReadOnlyFlag(uint8_t flag);  // 157
    // Whether the medium is handled read-only (the last flag that SetReadOnlyFlag took).
    bool IsReadOnlyMedium() const { return m_blkAccessMode == 1; }
    uint32_t BeginRepair(uint32_t repairType);  // 160
    uint32_t EndRepair();  // 161
    uint32_t OriginalRescue();  // 48
    uint32_t BackupRescue();  // 49
    uint32_t GetRescueInfo(uint32_t* rescueInformation, uint32_t* rescueType);  // 65
    uint32_t RescueFile(uint32_t rescueType);  // 66
    uint32_t CloseAllAVIndexFiles();  // 69
    uint32_t CheckRescueInfo(uint32_t* rescueInformation, uint32_t* rescueType);  // 132
    uint32_t Rescue(uint32_t rescueType);  // 134
    uint32_t CheckM2psContents(uint32_t* resultWord);  // 153
    uint32_t CheckM2psContentsForState(uint32_t checkType, uint32_t checkKind, uint32_t* resultWord);  // 154
    uint32_t BeginMplsFileInfoCheck(uint32_t checkType, uint32_t checkKind);  // 162
    uint32_t EndMplsFileInfoCheck(uint8_t* flag);  // 163
    uint32_t GetLastMovieFileInfo(char* nameBuffer, CS_AviDateTime* dateTimeRecord);  // 217
    uint32_t GetThumbnailRescueInfo(const uint32_t* typeAndKind, uint32_t* rescueInformation, uint32_t* rescueType);  // 237
    uint32_t GetIndexHeaderValue(const uint32_t* typeAndKind, uint32_t* value, uint32_t* secondWord);  // 243
    uint32_t IsBackupFileSame(uint8_t* flag);  // 244
    uint32_t GetFileSizeState(uint32_t* value);  // 245
    uint32_t GetFormatVersion(uint16_t* v16BitVersion);  // 246
    uint32_t CheckThumbnailFile();  // 247
    // A content file's access path (prefix, separator, root folder, separator, at most 21
    // characters below it) and its 23-byte file id (the root folder's id, the path below it
    // with '/' between its parts); a path of another form: INT_ERCD_INVALID_PARAM. An empty
    // file id (0xFF, or 0 and no path) is the empty path.
    uint32_t AccessPathToFileId(const char* accessPath, uint8_t* fileId);  // 53
    uint32_t FileIdToAccessPath(const uint8_t* fileId, uint32_t bufferSize, char* accessPath);  // 54
    // An AVCHD clip (no file): its record holds eight words of its video attributes (bytes 0
    // to 31), the attribute byte (32), its MPLS number (36) and item index in that MPLS
    // entry (40), both from 0, and its duration in milliseconds (44); the optional word is
    // its mark number. An M2PS file's record: eight attribute words (0 to 31), its duration
    // in milliseconds (32), its seamless word (36) and the attribute byte (40); the flag byte
    // is its last-part flag, the word and the byte (filled, not cleared) its recording's
    // part count and whether it was appended to a recording under way.
    uint32_t RegisterAVCHDContent(const void* aVCHDContentRecord, const CS_AviDateTime* creationAndModification, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated, uint32_t* word);  // 9
    uint32_t RegisterM2PSContent(const void* m2PSContentRecord, const char* accessPath, const CS_AviDateTime* dateTimes, uint8_t flagByte, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated, uint32_t* word, uint8_t* byte);  // 10
    // A content file on the medium registered in the index (EDITOR_MODE): its access path,
    // its creation and modification date-times; out the content's entry, its entry ids
    // {date, content} and whether its date folder was made. A file the medium lacks:
    // INT_ERCD_REG_INVALID_FILE. A still's record: its width and height.
    uint32_t RegisterDCFContent(const void* dCFRecord, const char* accessPath, const CS_AviDateTime* dateTimes, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated);  // 39
    uint32_t RegisterDCFContentInDateFolder(const void* dCFRecord, const char* accessPath, const CS_AviDateTime* dateTimes, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated);  // 195
    // An MP4 movie's record: eight words of its video attributes (bytes 0 to 31), the
    // attribute byte (32), its duration in milliseconds (36), its seamless word (40) and its
    // AVC flag (44).
    uint32_t RegisterMP4Content(const void* mP4ContentRecord, const char* accessPath, const CS_AviDateTime* dateTimes, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated);  // 264
    uint32_t RegisterLMODEContent(const char* accessPath, const CS_AviDateTime* dateTimes, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated);  // 226
    // An imported file registered with its complete profile, the still record (the layout of
    // avi_Profile: three bytes, the format code at byte 4, eight words, three bytes, the
    // second code at byte 44, six words), written to the binary log. A JPEG still of width
    // w0 and height w1 has its record built: the format "JPEG", the picture size at byte 32,
    // a square pixel at byte 36. NoFolder files the still into its day's last date folder,
    // the other by its time. The arguments are checked before the gate.
    uint32_t RegisterImportDCFContentNoFolder(const char* accessPath, const CS_AviDateTime* dateTimes, uint32_t w0, uint32_t w1, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated);  // 186
    uint32_t RegisterImportDCFContentNoFolder(const char* accessPath, const CS_AviDateTime* dateTimes, const void* stillRecord, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated);  // 186
    uint32_t RegisterImportDCFContent(const char* accessPath, const CS_AviDateTime* dateTimes, uint32_t w0, uint32_t w1, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated);  // 187
    // An imported movie: its record of 64 bytes (as the log's timed record: a word, two
    // date-times, three words, a byte, a word, a 64-bit value, a word) begins with its
    // duration in milliseconds and its creation and modification date-times (bytes 4 and
    // 14); its still record is the movie's profile.
    uint32_t RegisterImportMP4Content(const char* accessPath, const void* movieRecord, const void* stillRecord, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated);  // 188
    uint32_t RegisterImportM2PSContent(const char* accessPath, uint32_t selectorWord, const void* movieRecord, const void* stillRecord, const void* thumbnailRecord, const void* furtherInputRecord, uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated);  // 185
    // A content's thumbnail record (its first four bytes its size, which the method sets;
    // afterwards they hold the size least significant byte first), at least 4 bytes, by the
    // content's position in the date list of its category or by its entry id.
    uint32_t SetBasicThumbnailData(uint32_t category, const CS_AviEntryPos* contentPosition, uint32_t sizeInBytes, void* dataBuffer);  // 11
    uint32_t SetBasicThumbnailData(uint32_t entryId, uint32_t sizeInBytes, void* dataBuffer);  // 11
    // Contents of a category removed: at a list of positions {date, content} of its date list
    // in strictly descending order, or count of them from the oldest (newestFirst 0) or the
    // newest end; the difference-dubbing records of M2PS and AVCHD follow a watched content
    // to the one that takes its place. A list of entry ids of any categories, one word each
    // of the result buffer telling a group that went with its last member (0 for none). An
    // MPLS entry's length (its duration in milliseconds) by its index from 0.
    uint32_t RemoveRegisteredContents(uint32_t category, uint32_t count, const void* listOfContent);  // 12
    uint32_t RemoveRegisteredContents(uint32_t category, uint32_t newestFirst, uint32_t count, uint32_t* removed);  // 13
    uint32_t RemoveContentList(uint32_t count, const void* listOfEntry, void* resultBuffer);  // 196
    uint32_t UpdateAVCHDItemLength(uint32_t itemIndex, uint32_t lengthValue);  // 143
    // In a repair of the content deletion: a number of AVCHD contents deleted from the newest
    // (directionFlag non-zero) or the oldest end, the difference-dubbing slots' AVCHD halves
    // following a watched content that goes.
    uint32_t DeleteAVCHDContentForRepair(uint8_t directionFlag, uint32_t numberOfContents, uint32_t* deletedCount);  // 145
    // A content divided, the difference-dubbing positions of both slots kept in step: the
    // category's half of each slot's record is handed to the editor as a watched position and
    // written back when the editor reports it (with the slot's 64 bytes of the caller's data
    // when the reported half carries data). An AVCHD clip at a time point (split in 90 kHz
    // ticks, high word first; the part records are avi_AvchdHalf records; two report kinds):
    uint32_t DivideAVCHDContent(const CS_AviEntryPos* position, const void* firstHalfRecord, const void* secondHalfRecord, const uint32_t* splitWords, const uint32_t* reportKinds, const uint8_t* perSlotData, CS_AviEntryPos* firstHalf, CS_AviEntryPos* secondHalf);  // 78
    // An M2PS movie at a time point inside part q (0 for a movie without parts), each half's
    // file given by its access path (it must exist: 0x202) and described by a part record;
    // the optional outputs take the division point and the parts the second half took.
    uint32_t DivideM2PSContent(const CS_AviEntryPos* position, uint32_t divisionPoint, const char* firstFilePath, const void* firstHalfRecord, const char* secondFilePath, const void* secondHalfRecord, uint32_t unused, const uint32_t* splitWords, uint8_t chainFlag, const uint32_t* reportKinds, const uint8_t* perSlotData, CS_AviEntryPos* firstHalf, CS_AviEntryPos* secondHalf, uint32_t* divisionPointOut, uint32_t* partsMoved);  // 79
    // An M2PS movie divided in front of its part partNumber (2 up to its part count): the
    // halves' positions, the optional outputs partNumber - 1 and the parts the second half took.
    uint32_t AddM2PSPlayListItem(const CS_AviEntryPos* position, uint32_t partNumber, CS_AviEntryPos* firstHalf, CS_AviEntryPos* secondHalf, uint32_t* divisionPoint, uint32_t* partsMoved);  // 80
    // The mark numbers the halves of an AVCHD clip would get, nothing changed: halfMarks the
    // two halves' {MPLS entry, play item} positions (from 0 each, the first half's first; the
    // word is not read); the optional outputs the halves' positions.
    uint32_t AddAVCHDPlayListItem(const CS_AviEntryPos* position, uint32_t unused, const void* halfMarks, uint32_t* markNumber, uint32_t* nextMarkNumber, CS_AviEntryPos* firstHalf, CS_AviEntryPos* secondHalf);  // 82
    // An AVCHD clip's mark number and duration in milliseconds.
    uint32_t GetAVCHDMarkNumber(uint32_t listKind, const CS_AviEntryPos* position, uint32_t* markNumber, uint32_t* duration);  // 19 / 30
    // The queries of one list kind (0 the date list, 1 the play list) carry the kind's API code.
    uint32_t GetMemberFileCount(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, uint8_t* hasFilesFlag, uint32_t* count);  // 20 / 33
    // A content's (or with a file index its member's) access path, its duration in milliseconds
    // and 90 kHz units and its member count; with the check flag its file's state and record
    // {state, read-only byte, 64-bit size} on the medium.
    uint32_t GetAccessPath(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, uint32_t fileIndex, uint32_t size, uint8_t checkFlag, char* path, uint32_t* duration, uint64_t* length, uint32_t* memberCount, uint32_t* state, void* fileRecord);  // 21 / 34
    // The content (or, from a member file, the member file) after or before a position: whether
    // there is one, its access path, position, file index, member count and duration, and with
    // the check flag its file's state and record.
    uint32_t GetNextAccessPath(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, uint32_t fileIndex, uint32_t size, uint8_t checkFlag, uint8_t* existsFlag, char* path, CS_AviEntryPos* newPosition, uint32_t* newFileIndex, uint32_t* memberCount, uint32_t* duration, uint32_t* state, void* fileRecord);  // 22 / 35
    uint32_t GetPrevAccessPath(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, uint32_t fileIndex, uint32_t size, uint8_t checkFlag, uint8_t* existsFlag, char* path, CS_AviEntryPos* newPosition, uint32_t* newFileIndex, uint32_t* memberCount, uint32_t* duration, uint32_t* state, void* fileRecord);  // 23 / 36
    // An AVCHD clip's mark number and its 56-byte attribute record (avi_AvchdAttribute).
    uint32_t GetAVCHDContentAttribute(uint32_t listKind, const CS_AviEntryPos* position, uint32_t* markNumber, void* attributeRecord);  // 24 / 45
    // An M2PS movie's access path and attribute record (avi_M2psAttributeRecord), whether it has
    // member files and how many, and with the check flag its files' state and read-only flag.
    uint32_t GetM2PSContentAttribute(uint32_t listKind, const CS_AviEntryPos* position, uint32_t size, uint8_t checkFlag, char* path, void* m2PSAttributeRecord, uint8_t* hasMembers, uint32_t* memberCount, uint32_t* state, uint8_t* readOnly);  // 25 / 46
    // A content's thumbnail read into the buffer, as much as fits: whether it has one, its size,
    // whether all of it fitted, and the set definition's thumbnail width and height.
    uint32_t GetBasicThumbnailData(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, uint32_t bufferSize, uint8_t* existsFlag, uint32_t* dataSize, uint8_t* completeFlag, void* buffer, uint32_t* width, uint32_t* height);  // 26 / 47
    uint32_t GetDateContentsCount(uint32_t category, uint32_t dateNumber, uint32_t* count);  // 27
    // The play list's passes date 1 whatever the date number.
    uint32_t GetDateDurationTime(uint32_t category, uint32_t listKind, uint32_t dateNumber, uint32_t startPosition, uint32_t count, uint32_t* duration, uint32_t* processed);  // 28 / 44
    uint32_t GetDateFirstCreationTime(uint32_t category, uint32_t dateNumber, CS_AviDateTime* dateTime);  // 29
    // The AVCHD clip after or before a position: whether there is one, its mark number,
    // position and duration in milliseconds.
    uint32_t GetNextMprEntryId(uint32_t listKind, const CS_AviEntryPos* position, uint8_t* existsByte, uint32_t* markNumber, CS_AviEntryPos* newPosition, uint32_t* duration);  // 50 / 31
    uint32_t GetPrevMprEntryId(uint32_t listKind, const CS_AviEntryPos* position, uint8_t* existsByte, uint32_t* markNumber, CS_AviEntryPos* newPosition, uint32_t* duration);  // 51 / 32
    // A still's access path and attribute record (avi_DcfAttributeRecord), with the check flag
    // its file's state and read-only flag; the second also splits the file id into the DCF
    // folder's name (8 characters) and the file's (12).
    uint32_t GetDCFContentAttribute(const CS_AviEntryPos* position, uint32_t size, uint8_t checkFlag, char* path, void* dCFAttributeRecord, uint32_t* state, uint32_t* readOnly);  // 40
    uint32_t GetDCFContentAttributeAndName(const CS_AviEntryPos* position, uint32_t size, uint8_t checkFlag, char* path, char* folderName, char* fileName, void* record, uint32_t* state, uint32_t* readOnly);  // 41
    uint32_t GetContentFileAttribute(uint32_t category, uint32_t position, uint32_t word, uint32_t size, char* path, uint8_t* two10Byte, void* pair);  // 42
    // The content position of a mark numbered across the MPLS entries, and its duration.
    uint32_t GetMarkPosition(uint32_t markNumber, CS_AviEntryPos* position, uint32_t* duration);  // 52
    uint32_t GetDateFileSizesAndStates(uint32_t categoryAndSix);  // 61
    uint32_t GetDateFileStatesAndPaths(uint32_t categoryAndSeven);  // 62
    // A still date's files from its content start on: the sizes (paths) of those on the medium,
    // how many were delivered, the run's length and the date's content count.
    uint32_t GetDateFileSizes(uint32_t category, uint32_t date, uint32_t start, uint32_t count, uint32_t* sizes, uint32_t* delivered, uint32_t* runLength, uint32_t* contentCount);  // 63
    uint32_t GetDateAccessPaths(uint32_t category, uint32_t date, uint32_t start, uint32_t count, uint16_t pathLength, char** paths, uint32_t* delivered, uint32_t* runLength, uint32_t* contentCount);  // 64
    uint32_t GetContentEntryId(uint32_t category, uint32_t date, uint32_t position, uint32_t* entryId);  // 77
    // How often the content at the date list's position is in play list p (from 1).
    uint32_t GetPlayListRefCount(uint32_t category, const CS_AviEntryPos* position, uint32_t playList, uint32_t* count);  // 81
    uint32_t GetContentPairs(uint32_t position, uint32_t word, void* fourBytes);  // 83
    // What a player shows of a content before it plays it: its consistency (3 until it is
    // known), mark number, access path, whether it matches the name filter (none matches every
    // content), its protection, duration and whether the index holds its thumbnail, and the
    // record (CS_AviPlayThumbnailInfo).
    uint32_t GetPlayThumbnailInfo(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, const char* nameFilter, uint32_t* statusWord, uint32_t* markNumber, uint32_t size, char* path, uint8_t* filterMatch, uint32_t threeWords[3], void* playThumbnailRecord);  // 86 / 87
    // A movie's duration in milliseconds and with the flag its consistency (an AVCHD clip 0).
    uint32_t GetContentDuration(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, uint32_t flagWord, uint32_t* state, uint32_t* duration);  // 90 / 91
    // A movie's (or one member file's) file check state when asked, and its two totals.
    uint32_t GetContentSummary(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, uint32_t memberNumber, uint8_t checkFlag, uint32_t* state, uint64_t* firstTotal, uint64_t* secondTotal);  // 93 / 94
    // The mark number a new clip at an item index of an MPLS entry (from 0) would get.
    uint32_t GetProfileEntry(uint32_t mplsNumber, uint32_t itemIndex, uint32_t* markNumber);  // 98
    uint32_t GetMplsPosition(const CS_AviEntryPos* position, uint32_t* markNumber, uint32_t* mplsNumber, uint32_t* markCount);  // 146
    // The record: the editor's entry attribute record (avi_sdk.h), 56 bytes.
    uint32_t GetEntryAttribute(uint32_t entryId, uint32_t size, char* path, void* attributeRecord);  // 199
    // The newest AVCHD clip that is mark markPlace + 1 of MPLS entry mplsNumber + 1 with the
    // duration in milliseconds and the creation date-time; its position.
    uint32_t FindAVCHDContentByReference(uint32_t mplsNumber, uint32_t markPlace, uint32_t duration, const CS_AviDateTime* dateTime, uint8_t* foundFlag, CS_AviEntryPos* position);  // 14
    // The newest content registered for the file at the access path (the movie's also by its
    // duration and creation time), found back from the newest; its position.
    uint32_t FindM2PSContentByPath(const char* accessPath, uint32_t duration, const CS_AviDateTime* dateTime, uint8_t* foundFlag, CS_AviEntryPos* position);  // 15
    uint32_t FindDCFContentByPath(const char* accessPath, uint8_t* foundFlag, CS_AviEntryPos* position);  // 16
    // A play list's edit: begun for a category in its kind, its points named, run and ended;
    // the target is {play list, position in it}, the points {date, content} or {play list, item}.
    uint32_t BeginPlayListEditForInsertList(uint32_t category, const CS_AviEntryPos* target);  // 56
    uint32_t BeginPlayListEditForInsertDate(uint32_t category, uint32_t dateIndex, const CS_AviEntryPos* target);  // 73
    uint32_t BeginPlayListEditForMoveContents(uint32_t category, const CS_AviEntryPos* target);  // 74
    uint32_t BeginPlayListEditForRemoveList(uint32_t category);  // 57
    uint32_t BeginPlayListEditForRemoveContents(uint32_t category);  // 75
    uint32_t BeginPlayListEditForMoveList(uint32_t category, const CS_AviEntryPos* target);  // 58
    uint32_t SetPlayListEditTargetContents(uint32_t count, const CS_AviEntryPos* listOfEntry);  // 59
    uint32_t RunPlayListEdit(uint32_t word, uint32_t* word2, uint32_t* word3);  // 60
    uint32_t EndPlayListEdit();  // 76
    uint32_t BeginAviContentInfoLoad(uint32_t contentType, uint32_t* total);  // 107
    uint32_t RunAviContentInfoLoad(uint32_t maximumCount, uint32_t* listed);  // 108
    uint32_t EndAviContentInfoLoad();  // 109
    uint32_t SetRepairFileState(uint32_t contentType, uint32_t restoreKind);  // 133
    uint32_t BeginRealContentInfoLoad(uint32_t contentType);  // 110
    uint32_t RunRealContentInfoLoad(uint32_t maximumCount, uint32_t* count);  // 111
    uint32_t EndRealContentInfoLoad();  // 112
    uint32_t BeginRealMplsFileInfoLoad(uint32_t count, void** records);  // 113
    uint32_t RunRealMplsFileInfoLoad(uint32_t maximumCount, uint32_t* received);  // 114
    uint32_t EndRealMplsFileInfoLoad();  // 115
    uint32_t GetAviConsistencyTime(uint32_t contentType, uint32_t rangeA, uint32_t rangeB, uint32_t rangeC,
                                   uint32_t rangeD, uint8_t* flagByte, uint32_t* time);  // 116
    uint32_t GetInconsistencyRealContentCount(uint32_t contentType, uint32_t* first, uint32_t* newFiles);  // 117
    uint32_t BeginInconsistencyRealContentInfoLoad(uint32_t contentType, uint32_t* count);  // 118
    uint32_t RunInconsistencyRealContentInfoLoad(uint32_t registerFlag, const CS_AviDateTime* localDateTime);  // 119
    uint32_t EndInconsistencyRealContentInfoLoad();  // 120
    uint32_t GetInconsistencyContentInfo(uint32_t contentType, uint32_t* deletions, uint32_t* registrations);  // 121
    uint32_t BeginInconsistencyRegRemove(uint32_t contentType, uint32_t* count);  // 122
    uint32_t RunInconsistencyRegRemove(uint32_t maximumCount, uint32_t* done);  // 123
    uint32_t EndInconsistencyRegRemove();  // 124
    uint32_t BeginInconsistencyRegister(uint32_t contentType, uint32_t* word);  // 125
    uint32_t GetNextInconsistencyRegAvcHdContentId(uint32_t* ordinal, uint32_t* clipIndex, uint32_t* running);  // 126
    uint32_t GetNextInconsistencyRegFilePath(uint32_t bufferLength, char* path);  // 127
    // A file of the registration's walk registered by the repairer with the caller's reading
    // of it: its two date-times, its profile information (`avi_RepairProfileInfo`), the
    // values and records the reconstructor takes, the GPS information (`avi_RepairGpsInfo`)
    // and (movies) the additional information (the attribute record's five parts,
    // `avi_AttrExchange`), each with its flag (0 or 1). On success the flash information's
    // counts are refreshed from the repairer.
    uint32_t RunInconsistencyAvcHdRegister(const void* file, const CS_AviDateTime* creation,
                                           const CS_AviDateTime* modification, uint32_t value,
                                           const void* profileInformation, uint8_t passA, uint32_t passB, void* passC,
                                           uint8_t passD, const void* extensionRecord, const void* items,
                                           uint8_t gpsFlag, const void* gps, uint8_t additionalFlag,
                                           const void* additionalInformation);  // 128
    uint32_t RunInconsistencyM2psRegister(const void* file, const CS_AviDateTime* creation,
                                          const CS_AviDateTime* modification, uint32_t value,
                                          const void* profileInformation, uint8_t passA, uint32_t passB, void* passC,
                                          uint8_t passD, const void* extensionRecord, const void* items,
                                          uint8_t gpsFlag, const void* gps, uint8_t additionalFlag,
                                          const void* additionalInformation);  // 129
    uint32_t RunInconsistencyDcfRegister(const char* path, const CS_AviDateTime* creation,
                                         const CS_AviDateTime* modification, const void* profileInformation,
                                         uint8_t value, uint32_t passA, void* passB, uint8_t gpsFlag,
                                         const void* gps);  // 130
    uint32_t EndInconsistencyRegister();  // 131
    uint32_t GetInconsistencyMplsFileInfo(uint32_t* indexDiff, uint32_t* fileDiff);  // 136
    uint32_t BeginInconsistencyAviAvcHdContentInfoLoad(uint32_t* word);  // 137
    uint32_t RunInconsistencyAviAvcHdContentInfoLoad(uint32_t maximumCount, uint32_t* collected);  // 138
    uint32_t EndInconsistencyAviAvcHdContentInfoLoad();  // 139
    uint32_t BeginInconsistencyRealAvcHdContentInfoLoad(uint32_t* word);  // 140
    // The clip's creation and modification date-times, one after the other, in dateTimes.
    uint32_t RunInconsistencyRealAvcHdContentInfoLoad(const void* file, const CS_AviDateTime* dateTimes, uint32_t duration,
                                                      const void* profileRecord);  // 141
    uint32_t EndInconsistencyRealAvcHdContentInfoLoad();  // 142
    uint32_t StoreRepairValue(uint16_t v16BitValue);  // 194
    uint32_t ModifyModOwnerID(uint8_t fileFlags, uint32_t ownerId);  // 70
    uint32_t ModifyOwnerID(uint8_t fileFlags, uint32_t ownerId);  // 71
    uint32_t GetQueryInfo(uint8_t* hasInformationFlag, void* queryInformationRecord);  // 18
    uint32_t GetAVCHDContentCountForRepair(uint32_t* contentCount, void* playListContent);  // 144
    uint32_t GetAVCHDState(uint32_t* word);  // 155
    uint32_t GetGRecFlag(uint8_t* byte);  // 156
    uint32_t GetFileInfo(const char* path, uint8_t* existsFlag, void* fileInformationRecord);  // 43
    uint32_t IsForeignOwner(uint8_t* flag);  // 67
    uint32_t ChangeOwnerId();  // 68
    uint32_t WriteModelConfigFile(uint8_t discBurnFile, const void* modelConfigurationData, uint32_t dataSize);  // 38

    // The accessor's own helpers. Without an engine an engine's state is none (flag 0).
    uint32_t Dump();
    // The accessor's log (the engines log under its id; read by the layers below, inline).
    CS_AviLog* GetLog() const { return m_pLog; }
    // The edit entry list the editor's list operations work in, and its length in words.
    uint32_t* GetEditEntryList() const { return m_pEditEntryList; }
    uint32_t GetEditEntryCount() const { return m_editEntryCount; }
    uint32_t GetDeviceType();
    uint32_t GetMainState(uint32_t* state);
    uint32_t GetFileState(uint32_t* state);
    uint32_t IsReadAVIndexFile(uint8_t* flag);
    uint32_t GetAgentState(uint8_t* exists, uint32_t* state);
    uint32_t GetRepairerState(uint8_t* exists, uint32_t* state);
    uint32_t GetEditorState(uint8_t* exists, uint32_t* state);
    uint32_t IsExistAVIndexDirectory(const char* rootPath, char separator, uint8_t* exists, uint8_t* isFile);
    uint32_t NormalizeBlkAccessMode(uint32_t value, uint32_t* mode);
    uint32_t SplitDcfPath(const char* dcfPath, char folderName[8], char fileName[12]);
    void DumpDateTime(uint32_t level, const CS_AviDateTime* record);
    void DumpTimedRecord(uint32_t level, const void* record);
    void DumpAttributeRecord(uint32_t level, const void* record);
    void DumpKeyRecord(uint32_t level, const void* record);
    void DumpIdRecord(uint32_t level, const void* record);
    void DumpRangeRecord(uint32_t level, const void* record);
    void DumpRangeWords(uint32_t level, const void* record);
    void DumpDubbingRecord(uint32_t level, const void* record);
    uint32_t QueryInfoToGRec(const void* queryInfo, void* flashForm);
    uint32_t GRecToQueryInfo(const void* flashForm, void* queryInfo);
    // Records an error of the API code at a reporting point and gives the error back.
    uint32_t ReturnError(uint32_t error, uint32_t apiCode, uint32_t line);
    // The library's managed memory of this accessor and its memory-mode object.
    CS_AviStdlib* GetStdlib() { return &m_stdlib; }
    CS_AviMem* GetMem() { return &m_mem; }
    // The backup cache slice the manager gave this accessor (none: null, 0).
    void* GetBkupCache() const { return m_pBkupCache; }
    uint32_t GetBkupCacheSize() const { return m_bkupCacheSize; }
    // The engines the mode changes set (the editor, the repairer, the agent; at most one at
    // a time): the SDK's frame takes the handles of every library call from them, the editor
    // first, then the repairer, then the agent. An engine's creation hands itself in before
    // its first SDK call and its deletion takes itself back (avi_sdk_SetEngines), so the
    // frame finds it while it is made and unmade; the accessor's mode operations keep it.
    void* GetEditorEngine() const { return m_pEditor; }
    void* GetRepairerEngine() const { return m_pRepairer; }
    void* GetAgentEngine() const { return m_pAgent; }
    void SetEngines(void* editor, void* repairer, void* agent) {
        m_pEditor = editor;
        m_pRepairer = repairer;
        m_pAgent = agent;
    }
    // A hook for the cases of the editor's operations while the mode operations make no
    // editor: the accessor holds the editor given in EDITOR_MODE (none: back to IDLE, the
    // editor left to its deletion).
    void HoldEditorForCases(void* editor);
    // The same for the flash-information object the divides keep the dubbing records in (the
    // case keeps it and takes it back before the accessor goes).
    void HoldFlashIfForCases(CS_AviFlashIf* flashIf);

    // ---- the still-camera API's questions of the open index (avi_acsr_api_events.cpp) ----
    // The mode's value, also returned: 1 no mode object open (idle), 2 the editor's, 3 the
    // agent's, 4 the repairer's (0 before Init). Cannot fail.
    uint32_t GetAccessMode(uint32_t* mode);
    // One 64-bit stamp per content (its record's serial, the high word first): the later
    // of two contents has the larger. INT_ERCD_INVALID_PARAM for a missing list.
    uint32_t GetContentStamps(const uint32_t* contentIdList, uint32_t count, uint64_t* stamps);
    // The event folder of `folderKind` (6, 7 or 8) of the event with that creation time
    // (local seconds since 1972) and identity; INT_ERCD_INVALID_PARAM when there is none.
    uint32_t GetEventSiblingFolder(uint32_t folderKind, uint32_t eventCreationTime, uint32_t eventIdentity,
                                   uint32_t* folderEntryIndex);
    // An event folder's kind, its event's creation time (local seconds), flag and identity.
    uint32_t GetEventFolderInfo(uint32_t folderEntryIndex, uint32_t* folderKind, uint32_t* eventCreationTime,
                                uint32_t* flag, uint32_t* eventIdentity);
    // The walk over every member of the burst-shot groups: a member's content id, its group's
    // representative (0 when the group names none) and whether the member is it.
    struct EventContentItem {
        uint32_t contentId;
        uint32_t representativeId;
        uint8_t representative;
    };
    struct EventContentWalk {
        uint32_t group;   // the position in the group set
        uint32_t member;  // the next member of that group
        uint32_t groups;  // the set's groups
    };
    uint32_t BeginEventContentList(EventContentWalk* walk, uint8_t* hasItem, EventContentItem* item);
    uint32_t GetNextEventContent(EventContentWalk* walk, uint8_t* hasItem, EventContentItem* item);
    uint32_t EndEventContentList(EventContentWalk* walk);
    // The walk over the AVCHD contents in date-group order from {date group, position}.
    struct AvcHdContentItem {
        uint32_t dateGroupEntry;  // the date group's folder entry index
        uint32_t contentId;       // the content's entry index
        CS_AviDateTime created;
        uint32_t createdSeconds;  // local, since 1972-01-01
        uint32_t dateGroup;       // from 1
        uint32_t position;        // within the date group, from 1
    };
    uint32_t BeginAvcHdContentWalk(const uint32_t start[2], uint32_t* walk, uint8_t* hasItem, AvcHdContentItem* item);
    uint32_t GetNextAvcHdContent(uint32_t* walk, uint8_t* hasItem, AvcHdContentItem* item);

    // The still-camera API's AVCHD playback information by a content's position in the date
    // list: its playlist number (the clip's mark number), its attribute record (cleared
    // first; a clip without video attributes valid, 1920 x 1080, 16:9) and its duration in
    // milliseconds. Over the clip queries of codes 19 and 24, whose records and results they
    // give.
    uint32_t GetAVCHDContentAttributeByMprEntryId(const CS_AviEntryPos* position, uint32_t* playlistNumber,
                                                  CS_AviAvcHdContentAttribute* attribute);
    uint32_t GetAvcHdPbInfo(const CS_AviEntryPos* position, uint32_t* playlistNumber, uint32_t* durationMs);

    // A group folder's name as the still-camera API reads it: the buffer (bufferSize bytes,
    // 128 for the whole name) cleared, then the name's bytes copied when the folder has one,
    // with its character-set code (0-2), its flag and its length. The folder tag record's
    // query under the folder's kind.
    uint32_t GetFolderName(uint32_t folderKind, uint32_t folderEntryIndex, uint32_t bufferSize,
                           uint32_t* characterSetCode, uint8_t* flag, uint32_t* length, char* nameBuffer);

    // The judge of a folder's or an entry's consistency (avi_port_services.h).
    using ConsistencyChecker = CS_AviConsistencyChecker;

    // The find record of the accessors' existence queries, shared by all of them; its lock
    // is made once, by the first that needs it.
    static CS_AviFindInfo s_findInfo;

private:
    // Leaves the engine of the current mode and forgets the file's state (API code 72's
    // steps, which the destructor runs too).
    void LeaveMode();
    // The steps the life cycle's operations share.
    uint32_t MakeRepairer(bool forRescue, uint32_t repairType);
    uint32_t LeaveEditorForRepairer();
    uint32_t RunAgentCreation(uint32_t apiCode, const void* idTail, bool format, uint32_t formatMode);
    uint32_t RunBackup(bool withFlag, uint8_t fullCopy);
    uint32_t StoreGRecInfo(uint32_t apiCode, uint32_t result, const avi_QueryInfo& record, bool logWords);
    uint32_t StoreFileTimes(uint32_t apiCode, uint32_t result, const avi_DateTime times[3]);
    // A content file's registration after its checks, the editor's operation the call's.
    template <typename Call>
    uint32_t RegisterFile(uint32_t apiCode, const char* accessPath, const CS_AviDateTime* dateTimes,
                          uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated, const Call& call);
    uint32_t RegisterStill(uint32_t apiCode, const void* dcfRecord, const char* accessPath,
                           const CS_AviDateTime* dateTimes, uint32_t* entryIndex, void* entryIdsDate,
                           uint8_t* dateFolderCreated);
    // An imported still with its complete profile, into the day's last date folder or by
    // its time as the code says; and the same after the checks with the JPEG record built.
    uint32_t RegisterImportStill(uint32_t apiCode, const char* accessPath, const CS_AviDateTime* dateTimes,
                                 const void* stillRecord, uint32_t* entryIndex, void* entryIdsDate,
                                 uint8_t* dateFolderCreated);
    uint32_t RegisterImportJpeg(uint32_t apiCode, const char* accessPath, const CS_AviDateTime* dateTimes,
                                uint32_t w0, uint32_t w1, uint32_t* entryIndex, void* entryIdsDate,
                                uint8_t* dateFolderCreated);
    // A thumbnail record handed to the editor by position (when given) or by entry id.
    uint32_t SetThumbnailRecord(uint32_t size, void* dataBuffer, const avi_ContentPosition* position,
                                uint32_t category, uint32_t entryId);
    // A removal of M2PS or AVCHD contents between the difference-dubbing records: their
    // halves of the category watched, the ones the removal moves written back.
    template <typename Call>
    uint32_t RemoveWatchingDubbing(uint32_t apiCode, uint32_t category, const Call& call);
    // A query the gate admits in no state: its call record and the gate's refusal.
    uint32_t WithdrawnQuery(uint32_t apiCode);
    // A slot's difference-dubbing record from the flash information, a failure recorded; and
    // the editor's key of a content for a kind written into it as the kind's valid half.
    uint32_t ReadDubbingRecord(uint32_t apiCode, uint32_t slot, void* record);
    uint32_t WriteDubbingKey(uint32_t apiCode, uint32_t slot, uint32_t kind, const avi_ResumeKey& key,
                             uint8_t dataFlag, const uint8_t* data);
    // The workers of the logged twin methods: the code and the editor's list kind the method's.
    uint32_t ContentProfileRecords(uint32_t apiCode, uint32_t listKind, uint32_t kind, const CS_AviEntryPos* entryPosition,
                                   uint32_t partIndex, void* attribute, void* profile, void* thumbnail, void* markHeader,
                                   uint32_t count);
    uint32_t IndexFileCapacity(uint32_t apiCode, uint32_t contents, uint32_t propContents, uint32_t* origGrowth,
                               uint32_t* bkupGrowth, uint32_t* thumbGrowth);
    uint32_t ContentAccessInfo(uint32_t apiCode, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                               uint32_t partIndex, uint32_t pathLength, char* path, uint64_t* size, void* summary,
                               void* stream, uint32_t* entry, uint32_t* seamless2);
    uint32_t ContentFiles(uint32_t apiCode, uint32_t listKind, const CS_AviEntryPos* entryPosition, uint32_t* partCount,
                          uint32_t* state);
    // The file at an access path for the searches: its name in the index, its size pair and its
    // creation time on the medium.
    uint32_t FileForSearch(uint32_t apiCode, const char* accessPath, uint8_t* fileId, uint32_t sizePair[2], CS_AviDateTime* created);
    // The step of GetNextAccessPath and GetPrevAccessPath.
    // The workers of the stepping methods: the list kind is the method's.
    uint32_t StepPrevContent(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, uint32_t member, uint32_t steps, uint16_t nameLength, uint8_t* foundFlag, char* name, CS_AviEntryPos* newPosition, uint32_t* newMember, uint32_t* memberCount, uint32_t* duration, uint8_t* fileRecord);
    uint32_t StepNextContent(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, uint32_t member, uint32_t steps, uint16_t nameLength, uint8_t* foundFlag, char* name, CS_AviEntryPos* newPosition, uint32_t* newMember, uint32_t* memberCount, uint32_t* duration, uint8_t* fileRecord);
    uint32_t StepPrevAvchdContent(uint32_t listKind, const CS_AviEntryPos* position, uint32_t steps, uint8_t* foundFlag, uint32_t* markNumber, CS_AviEntryPos* newPosition, uint32_t* duration);
    uint32_t StepNextAvchdContent(uint32_t listKind, const CS_AviEntryPos* position, uint32_t steps, uint8_t* foundFlag, uint32_t* markNumber, CS_AviEntryPos* newPosition, uint32_t* duration);
    uint32_t StepAccessPath(bool back, uint32_t category, uint32_t listKind, const CS_AviEntryPos* position, uint32_t fileIndex, uint32_t size, uint8_t checkFlag, uint8_t* existsFlag, char* path, CS_AviEntryPos* newPosition, uint32_t* newFileIndex, uint32_t* memberCount, uint32_t* duration, uint32_t* state, void* fileRecord);
    // The still's attribute queries, with the DCF names or without.
    uint32_t DcfAttribute(uint32_t apiCode, const CS_AviEntryPos* position, uint32_t size, uint8_t checkFlag, char* path, char* folderName, char* fileName, void* record, uint32_t* state, uint32_t* readOnly);
    // Gives back what Init took.
    void ReleaseOwned();

    uint32_t m_blkAccessMode = 0;  // 0 not set, 1 read only, 2 writable
    char m_prefix[16] = {};
    char m_separator = 0;
    uint32_t* m_pEditEntryList = nullptr;
    uint32_t m_editEntryCount = 0;
    void* m_pSetSpec = nullptr;
    uint8_t m_contSupport[6] = {};
    CS_AviMem m_mem;
    void* m_pEditor = nullptr;
    void* m_pRepairer = nullptr;
    // The iterator of the AVCHD content walk handed out (the editor's or the repairer's).
    void* m_pAvcHdWalk = nullptr;
    void* m_pAgent = nullptr;
    CS_AviSetDef* m_pSetDef = nullptr;
    uint32_t m_deviceType = 0;
    CS_AviFlashIf* m_pFlashIf = nullptr;
    CS_AviStdlib m_stdlib;
    void* m_pBkupCache = nullptr;
    uint32_t m_bkupCacheSize = 0;
    CS_AviMainState m_mainState;
    CS_AviFileState m_fileState;
    CS_AviLog* m_pLog = nullptr;
};
