// The AV index library's core, repairer and SDK: the SDK wrappers through which the
// agent, the editor and the repairer reach the media database library. Every wrapper
// takes its owner accessor first, runs on the index object of the owner's active engine
// and returns an SDK error code: 0, a converted library status (0x8001-0x8028) or a
// pending I/O error of the file port.
//
// So far the call frame, the index object's life cycle and files, the file, memory and
// growth services and the repairer object; every other wrapper answers
// AVI_SDK_ERR_INTERNAL (the library's internal failure, converted) until it is built.
// avindex/README.md lists the names older callers use and the names here they map onto.
#pragma once

#include <cstddef>
#include <cstdint>

#include "avindex/agent/avi_agent.h"
#include "avindex/lib/avi_lib.h"

class CS_AviAcsr;

// ---- SDK error codes ----------------------------------------------------------------------

// Library statuses 1-13 become 0x8001-0x800D, 17 0x800E, 0x4000-0x400D 0x800F-0x801C,
// 0x4101-0x4103 0x801D-0x801F, 0x4F01 0x8020, 0x4F02 0x8021, 0x4FFF 0x8022, 14-16 0x8028.
constexpr uint32_t AVI_SDK_ERR_NO_MEMORY = 0x8001;
constexpr uint32_t AVI_SDK_ERR_INTERNAL = 0x800A;
constexpr uint32_t AVI_SDK_ERR_STATE = 0x800E;
constexpr uint32_t AVI_SDK_ERR_VERSION_MAJOR = 0x8020;
constexpr uint32_t AVI_SDK_ERR_VERSION_MINOR = 0x8021;

// Writes the SDK code of a failing library status into *code (0 writes nothing). A status 2
// is the file port's: the pending I/O errors of the active engine's original property,
// backup property and thumbnail picture files and of the calling thread are all popped and
// the first that is set is the code (none set: 0).
void avi_sdk_ConvertError(CS_AviAcsr* owner, uint32_t status, uint32_t* code);
// The SDK code of a library status other than 2 (0x8028 for one the table does not name).
uint32_t avi_sdk_ConvQmfStatus(uint32_t status);

// ---- the call frame -----------------------------------------------------------------------

// The engines of an owner as the frame finds them: the accessor's own members (at most one
// set while the accessor is in a mode). An engine's creation hands itself in and its
// deletion takes itself back; all null forgets them. A null owner: AVI_LIB_ERR_ARGUMENT.
struct avi_AVIndexRepairer;
struct avi_SdkEngines {
    avi_AVIndexEditor* editor = nullptr;
    avi_AVIndexRepairer* repairer = nullptr;
    avi_AVIndexAgent* agent = nullptr;
};
uint32_t avi_sdk_SetEngines(CS_AviAcsr* owner, const avi_SdkEngines* engines);
avi_SdkEngines avi_sdk_GetEngines(const CS_AviAcsr* owner);
// The active engine's members, the editor chosen first, then the repairer, then the agent;
// null without an engine (the reconstructor's getters and GetAviHandleAddr then print their
// error line with monitor level bit 0).
qmf_AviIndex* GetAviHandle(CS_AviAcsr* owner);
qmf_AviIndex** GetAviHandleAddr(CS_AviAcsr* owner);
void* GetRcstHandle(CS_AviAcsr* owner);
void** GetRcstHandleAddr(CS_AviAcsr* owner);
avi_AviFileManager* avi_sdk_GetFileManager(CS_AviAcsr* owner);

// ---- index object life cycle and files ----------------------------------------------------

uint32_t avi_sdk_DeleteAVIndex(CS_AviAcsr* owner);                                   // no code
uint32_t avi_sdk_NewAVIndex(CS_AviAcsr* owner);                                      // 0x8001
uint32_t avi_sdk_SetThumbPictFileAccessFlag(CS_AviAcsr* owner, uint32_t flag);       // 0x8003
// A new index in an object in state 0x01: format major 2 (0x4F01 otherwise) and minor at
// most 266 (0x4F02).
uint32_t avi_sdk_CreateAVIndex(CS_AviAcsr* owner, qmf_AviFile* file, const char* path,
                               const qmf_AviCreateParams* format, int16_t tzOffset, uint32_t count,
                               uint32_t size, const qmf_AviAreaConfig* access, uint32_t valueA,
                               uint32_t valueB);                                     // 0x8004
uint32_t avi_sdk_AddPropDataFile(CS_AviAcsr* owner, qmf_AviFile* file, const uint8_t* fileName,
                                 uint32_t blockCount);                               // 0x8005
uint32_t avi_sdk_CreateThumbPictFile(CS_AviAcsr* owner, qmf_AviFile* file, const char* path, const void* table,
                                     const void* buffer, uint32_t length, const qmf_AviAreaConfig* access,
                                     uint32_t value, uint32_t* fileIndex);           // 0x8006
uint32_t avi_sdk_AddThumbPictDataFile(CS_AviAcsr* owner, uint32_t fileIndex, qmf_AviFile* file,
                                      const uint8_t* fileName, uint32_t slotCount);  // 0x8007
uint32_t avi_sdk_CreateExtFile(CS_AviAcsr* owner, qmf_AviFile* file, const char* path, uint32_t flags,
                               uint32_t size, const qmf_AviAreaConfig* access, const void* data);  // 0x8008
uint32_t avi_sdk_AddExtDataFile(CS_AviAcsr* owner, qmf_AviFile* file, const uint8_t* fileName,
                                uint32_t blockCount);                                // 0x8009
uint32_t avi_sdk_ReadPropFile(CS_AviAcsr* owner, qmf_AviFile* file, uint32_t sizeValue,
                              const qmf_AviAreaConfig* access);                      // 0x800A
uint32_t avi_sdk_ReloadPropFile(CS_AviAcsr* owner, qmf_AviFile* file);               // 0x800B
uint32_t avi_sdk_ReadThumbPictFile(CS_AviAcsr* owner, uint32_t fileIndex, qmf_AviFile* file,
                                   const qmf_AviAreaConfig* access);                 // 0x800C
uint32_t avi_sdk_ReadThumbPictFileData(CS_AviAcsr* owner, uint32_t fileIndex, qmf_AviFile* file);  // 0x800D
uint32_t avi_sdk_OpenExtFile(CS_AviAcsr* owner, const char* path, qmf_AviFile* file);  // 0x800E
uint32_t avi_sdk_ReadExtFile(CS_AviAcsr* owner, qmf_AviFile* file);                  // 0x800F
uint32_t avi_sdk_Flush(CS_AviAcsr* owner);                                           // 0x8013
uint32_t avi_sdk_GetPropFileBaseSize(CS_AviAcsr* owner, uint32_t* size);             // 0x8014
uint32_t avi_sdk_GetThumbPictFileValue(CS_AviAcsr* owner, uint32_t* value);          // 0x8015
uint32_t avi_sdk_GetFormatVersion(CS_AviAcsr* owner, uint16_t* value);               // 0x8016
uint32_t avi_sdk_GetPropFileValue(CS_AviAcsr* owner, int16_t* value);                // 0x8017
uint32_t avi_sdk_GetPropFileHeader(CS_AviAcsr* owner, uint32_t* a, uint32_t* b, int16_t* c,
                                   uint16_t* d);                                     // 0x8018
uint32_t avi_sdk_GetFormatSupport(CS_AviAcsr* owner, int32_t* majorSupported,
                                  int32_t* minorSupported);                          // 0x8019

// ---- the other wrappers, by group ---------------------------------------------------------
// Argument lists as the wrappers' own tables describe them (after the owner); a value
// whose width they do not give is 32-bit, an entry is its entry id, a record the caller's
// record. Wrappers over the index object, the reconstructor and the registrar layer come
// first, then the index-wide values, the entry tree, entry attributes, play lists and
// collections, special entries and extension data, and the file and growth services.

// 0x81A8
uint32_t avi_sdk_SetEntryItem9(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t value, const void* itemRecord);
uint32_t avi_sdk_GetEntryItem9(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint32_t* value,
                               void* itemRecord);  // 0x81A7
uint32_t avi_sdk_DeleteEntryItem8(CS_AviAcsr* owner, qmf_AviEntryId entryId);  // 0x817C
uint32_t avi_sdk_SetEntryItem8(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t value);  // 0x817B
// 0x817A
uint32_t avi_sdk_GetEntryItem8(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint32_t* value);
uint32_t avi_sdk_DeleteEntryItem7(CS_AviAcsr* owner, qmf_AviEntryId entryId);  // 0x8179
uint32_t avi_sdk_SetEntryItem7(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t value);  // 0x8178
// 0x8177
uint32_t avi_sdk_GetEntryItem7(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint32_t* value);
uint32_t avi_sdk_DeleteEntryItem6(CS_AviAcsr* owner, qmf_AviEntryId entryId);  // 0x8176
uint32_t avi_sdk_GetEntryItem6(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint8_t* firstByte,
                               uint8_t* secondByte);  // 0x8174
uint32_t avi_sdk_DeleteEntryItem4(CS_AviAcsr* owner, qmf_AviEntryId entryId);  // 0x816E
uint32_t avi_sdk_SetEntryItem4(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint16_t value);  // 0x816D
// 0x816C
uint32_t avi_sdk_GetEntryItem4(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint16_t* value);
uint32_t avi_sdk_DeleteEntryItem5(CS_AviAcsr* owner, qmf_AviEntryId entryId);  // 0x816B
uint32_t avi_sdk_SetEntryItem5(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t flag, uint32_t value);  // 0x816A
uint32_t avi_sdk_GetEntryItem5(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint32_t* flag,
                               uint32_t* value);  // 0x8169
uint32_t avi_sdk_GetSubEntryTableAInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t* existsFlag,
                                       void* tableInformationRecord);  // 0x819A
uint32_t avi_sdk_SetSubEntryTableAInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId,
                                       const void* sevenFieldsTableInformation);  // 0x8199
// A stored attribute record (avi_StoredAttr, its time stamp aside) in the library's fields of
// block 204h, as table A writes it and a registration hands the registrar its ext3 record:
// the absence mask, parts A and C field by field, B and D as their eight digits (digit k
// the record's nibble k), E.
void avi_sdk_ToLibAttrFields(const avi_StoredAttr* stored, qmf_AviRcstExt3* fields);
// 0x8190
uint32_t avi_sdk_AppendSubEntryTableC(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, const uint32_t* elementArray);
uint32_t avi_sdk_ReadSubEntryTableB(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t startIndex, uint32_t count,
                                    uint32_t* elementArray);  // 0x818D
uint32_t avi_sdk_WriteSubEntryTableB(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t count,
                                     const uint32_t* elementArray);  // 0x818C
uint32_t avi_sdk_GetSubEntryTableBInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t* existsFlag,
                                       void* tableBInformationRecord);  // 0x818A
uint32_t avi_sdk_ReadSubEntryTableC(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t startIndex, uint32_t count,
                                    uint32_t* elementArray);  // 0x8189
uint32_t avi_sdk_WriteSubEntryTableC(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t count,
                                     const uint32_t* elementArray);  // 0x8188
// 0x8187
uint32_t avi_sdk_SetSubEntryTableCInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, const void* tenFieldsTableC);
uint32_t avi_sdk_GetSubEntryTableCInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t* existsFlag,
                                       void* tableCInformationRecord);  // 0x8186
uint32_t avi_sdk_ReadSubEntryTableD(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t startIndex, uint32_t count,
                                    uint32_t* elementArray);  // 0x813D
uint32_t avi_sdk_WriteSubEntryTableD(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t count,
                                     const uint32_t* elementArray);  // 0x813C
uint32_t avi_sdk_GetSubEntryTableDInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t* existsFlag,
                                       void* tableDInformationRecord);  // 0x813B
// 0x813A
uint32_t avi_sdk_SetSubEntryTableDInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, const void* fiveFieldsTableD);
uint32_t avi_sdk_GetSubEntryList(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t startIndex, uint32_t count,
                                 uint32_t* idArray);  // 0x8139
uint32_t avi_sdk_GetSubEntryCount(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* count);  // 0x8138
uint32_t avi_sdk_DeleteSubEntry(CS_AviAcsr* owner, qmf_AviEntryId subEntryId);  // 0x8137
uint32_t avi_sdk_NewSubEntry(CS_AviAcsr* owner, qmf_AviEntryId parentEntryId, void* object, uint32_t value,
                             uint32_t kind, qmf_AviEntryId* newSubEntryId);  // 0x8136
uint32_t avi_sdk_SetTopEntryValue(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t value);  // 0x8184
// 0x8183
uint32_t avi_sdk_GetTopEntryValue(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* flag, uint32_t* value);
// 0x8173: AppendType11Entry's content inserted at a position of the date folder.
uint32_t avi_sdk_RegisterContentEntry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t position,
                                      uint32_t folderModificationTime, uint32_t entryClass, uint32_t creationTime,
                                      uint32_t modificationTime, uint32_t sizeHigh, uint32_t sizeLow,
                                      uint32_t duration, uint16_t profileId, const qmf_AviMovieInfo* fileName,
                                      int16_t timeZoneOffset, uint32_t sizeHint, qmf_AviEntryId* newEntryId);
// 0x8171: a collection folder moved to a position (from 0, in the target's list as it was
// before the move) of its new parent; both parents stamped with the time.
uint32_t avi_sdk_MoveEntry(CS_AviAcsr* owner, qmf_AviEntryId entryId, qmf_AviEntryId targetEntryId, uint32_t position,
                           uint32_t modificationTime);
// 0x8168: a class-1 entry appended at the time the value gives to the members of a
// collection, kind 5 (the index refuses other kinds).
uint32_t avi_sdk_LinkEntry(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t value, void* object,
                           qmf_AviEntryId entryIdToLink);
// 0x8167: a typed list's item (a collection folder) at a position (from 0; all ones appends)
// of its key
uint32_t avi_sdk_NewChildEntry(CS_AviAcsr* owner, qmf_AviEntryId key, uint32_t position, uint32_t time,
                               uint32_t entryType, int16_t timeZoneOffset, uint32_t sizeHint,
                               qmf_AviEntryId* newEntryId);

// Creates the engine's reconstructor of a type 0-5 (owner last, as the library takes it).
uint32_t avi_sdk_NewReconstructor(uint16_t ownerId, uint32_t managedCategoryFlags, char separator,
                                  const char* rootPath, uint32_t type, CS_AviAcsr* owner);  // 0x813E
// Reports nothing: the library's result is not passed on; the engine's member is cleared.
void avi_sdk_DeleteReconstructor(CS_AviAcsr* owner);
// A registration's extension information as the caller gives it, and each of its items;
// the wrappers convert up to kAviSdkRegisterItems items into the caller's array of the
// library's records (qmf_AviExt201Record) and register that many.
struct avi_M2psRegisterItem {
    uint64_t value40;  // the low 40 bits
    uint16_t values[4];
    uint32_t value;
    uint8_t flagA;
    uint8_t flagB;
    uint8_t value8;
    uint8_t bytesA[8];
    uint8_t bytesB[8];
    uint8_t bytes3[3];
    uint8_t last;
};
struct avi_M2psRegisterExtension {
    uint8_t blockA[16];
    uint32_t value;
    uint16_t itemCount;
    uint8_t blockB[16];
};
constexpr uint32_t kAviSdkRegisterItems = 100;
uint32_t avi_sdk_RunInconsistencyM2psRegister(CS_AviAcsr* owner, const void* file, int16_t timeZoneField,
                                              uint32_t creationTime, uint32_t modificationTime, uint32_t value,
                                              const void* profileRecord, uint8_t value8, uint32_t value2,
                                              void* pointerValue, uint8_t extensionFlag, const void* extensionRecord,
                                              const void* callerItems, void* libraryItems, uint8_t gpsFlag,
                                              const void* gpsRecord, uint8_t additionalFlag,
                                              const void* additionalRecord);  // 0x815F
uint32_t avi_sdk_RunInconsistencyAvcHdRegister(CS_AviAcsr* owner, const void* file, int16_t timeZoneField,
                                               uint32_t creationTime, uint32_t modificationTime, uint32_t value,
                                               const void* profileRecord, uint8_t value8, uint32_t value2,
                                               void* pointerValue, uint8_t extensionFlag, const void* extensionRecord,
                                               const void* callerItems, void* libraryItems, uint8_t gpsFlag,
                                               const void* gpsRecord, uint8_t additionalFlag,
                                               const void* additionalRecord);  // 0x815E
uint32_t avi_sdk_RunInconsistencyRealAvcHdContentInfoLoad(CS_AviAcsr* owner, const void* file, uint32_t creationTime,
                                                          uint32_t modificationTime, uint32_t value,
                                                          const void* profileRecord);  // 0x8150
// The flag is 1 when the library's result word is 1 (0 also when the call fails).
uint32_t avi_sdk_GetAviConsistencyTime(CS_AviAcsr* owner, uint32_t contentKind, uint32_t rangeA, uint32_t rangeB,
                                       uint32_t rangeC, uint32_t rangeD, uint8_t* flag, uint32_t* time);  // 0x814A
uint32_t avi_sdk_EndInconsistencyRegister(CS_AviAcsr* owner);  // 0x8161
// 0x8160
uint32_t avi_sdk_RunInconsistencyDcfRegister(CS_AviAcsr* owner, const char* path, int16_t timeZoneField,
                                             uint32_t creationTime, uint32_t modificationTime,
                                             const void* profileRecord, uint8_t value, uint32_t value2,
                                             void* pointerValue, uint8_t gpsFlag, const void* gpsRecordLibraryS);
uint32_t avi_sdk_GetNextInconsistencyRegFilePath(CS_AviAcsr* owner, uint32_t bufferLength, char* pathBuffer);  // 0x815D
uint32_t avi_sdk_GetNextInconsistencyRegAvcHdContentId(CS_AviAcsr* owner, uint32_t* valueA, uint32_t* valueB,
                                                       uint32_t* valueC);  // 0x815C
uint32_t avi_sdk_BeginInconsistencyRegister(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* count);  // 0x815B
uint32_t avi_sdk_GetInconsistencyRegRemoveList(CS_AviAcsr* owner, uint32_t startIndex, uint32_t count,
                                               uint32_t* valueArray);  // 0x815A
uint32_t avi_sdk_EndInconsistencyRegRemove(CS_AviAcsr* owner);  // 0x8159
uint32_t avi_sdk_RunInconsistencyRegRemove(CS_AviAcsr* owner, uint32_t maximumCount, uint32_t* doneCount);  // 0x8158
uint32_t avi_sdk_BeginInconsistencyRegRemove(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* count);  // 0x8157
uint32_t avi_sdk_EndInconsistencyRealContentInfoLoad(CS_AviAcsr* owner);  // 0x8156
uint32_t avi_sdk_RunInconsistencyRealContentInfoLoad(CS_AviAcsr* owner, uint32_t registerFlag, int16_t timeZoneField,
                                                     uint32_t timeSeconds);  // 0x8155
// 0x8154
uint32_t avi_sdk_BeginInconsistencyRealContentInfoLoad(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* count);
uint32_t avi_sdk_GetInconsistencyContentInfo(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* listPointer,
                                             uint32_t* count);  // 0x8153
uint32_t avi_sdk_GetInconsistencyRealContentCount(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* value,
                                                  uint32_t* count);  // 0x8152
uint32_t avi_sdk_EndInconsistencyRealAvcHdContentInfoLoad(CS_AviAcsr* owner);  // 0x8151
uint32_t avi_sdk_BeginInconsistencyRealAvcHdContentInfoLoad(CS_AviAcsr* owner, uint32_t* count);  // 0x814F
uint32_t avi_sdk_EndInconsistencyAviAvcHdContentInfoLoad(CS_AviAcsr* owner);  // 0x814E
uint32_t avi_sdk_RunInconsistencyAviAvcHdContentInfoLoad(CS_AviAcsr* owner, uint32_t maximumCount,
                                                         uint32_t* position);  // 0x814D
uint32_t avi_sdk_BeginInconsistencyAviAvcHdContentInfoLoad(CS_AviAcsr* owner, uint32_t* count);  // 0x814C
// The play lists of the index that the medium's files lack or changed, and those of the
// medium that the index lacks or had otherwise.
uint32_t avi_sdk_GetInconsistencyMplsFileInfo(CS_AviAcsr* owner, uint32_t* indexDiff, uint32_t* fileDiff);  // 0x814B
uint32_t avi_sdk_EndRealMplsFileInfoLoad(CS_AviAcsr* owner);  // 0x8149
uint32_t avi_sdk_RunRealMplsFileInfoLoad(CS_AviAcsr* owner, uint32_t maximumCount, uint32_t* position);  // 0x8148
// The count of play-list files to come; the records {ordinal, clip count, duration} go
// into the buffer the reconstructor hands out.
uint32_t avi_sdk_BeginRealMplsFileInfoLoad(CS_AviAcsr* owner, uint32_t count, void** records);  // 0x8147
uint32_t avi_sdk_EndRealContentInfoLoad(CS_AviAcsr* owner);  // 0x8146
uint32_t avi_sdk_RunRealContentInfoLoad(CS_AviAcsr* owner, uint32_t argument, uint32_t* count);  // 0x8145
uint32_t avi_sdk_BeginRealContentInfoLoad(CS_AviAcsr* owner, uint32_t contentKind);  // 0x8144
uint32_t avi_sdk_EndAviContentInfoLoad(CS_AviAcsr* owner);  // 0x8143
uint32_t avi_sdk_RunAviContentInfoLoad(CS_AviAcsr* owner, uint32_t maximumCount, uint32_t* position);  // 0x8142
uint32_t avi_sdk_BeginAviContentInfoLoad(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* list);  // 0x8141
uint32_t avi_sdk_TransitToConsistencyMode(CS_AviAcsr* owner);  // 0x8140
uint32_t avi_sdk_TransitToCheckMode(CS_AviAcsr* owner);  // 0x813F
// The same steps by the names the agent's and the editor's play-list checks give them:
// phase 1 of a kind over the index's MPLS entries (0x8141-0x8143), phase 2 over the
// records of the medium's play-list files (0x8147-0x8149), the two inconsistency counts.
uint32_t avi_sdk_StartMplsCheck(CS_AviAcsr* owner, uint32_t kind, uint32_t* count);
uint32_t avi_sdk_ExecMplsCheck(CS_AviAcsr* owner, uint32_t maxItems, uint32_t* done);
uint32_t avi_sdk_EndMplsCheck(CS_AviAcsr* owner);
uint32_t avi_sdk_StartRealMplsCheck(CS_AviAcsr* owner, uint32_t count, void** record);
uint32_t avi_sdk_ExecRealMplsCheck(CS_AviAcsr* owner, uint32_t maxItems, uint32_t* done);
uint32_t avi_sdk_EndRealMplsCheck(CS_AviAcsr* owner);
uint32_t avi_sdk_GetMplsCheckResult(CS_AviAcsr* owner, uint32_t* indexDiff, uint32_t* fileDiff);

// The content out of the bodies of the play lists holding it, their stamps the stamp given.
uint32_t avi_sdk_RemoveContentFromPlayLists(CS_AviAcsr* owner, qmf_AviEntryId contentEntryId, uint32_t stamp);  // 0x81A6
// a play-list body emptied at the time, its items kept to the two size hints
uint32_t avi_sdk_UpdateMplsItems(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t time, uint32_t sizeHintA,
                                 uint32_t sizeHintB);  // 0x81A5
// The play-list body's sub-item at an index from 0 as its {type, value} pair.
uint32_t avi_sdk_FindMplsMark(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t subItemIndex,
                              qmf_AviPlayListPair* pair);  // 0x81A4
uint32_t avi_sdk_GetMplsTotalMarkCount(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t* count);  // 0x81A3
// The marks of two ids (qmf_AviPlayListMark each).
uint32_t avi_sdk_UpdateMplsRange(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t value, uint32_t valueB,
                                 void* rangeRecord, void* rangeRecord2);  // 0x81A2
// 0x81A1
uint32_t avi_sdk_GetMplsListB(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t listIndex, void* record);
uint32_t avi_sdk_GetMplsFlags(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t* flag, uint32_t* flag2,
                              uint32_t* flag3, void* record);  // 0x81A0
uint32_t avi_sdk_SetMplsValueA(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, const void* valueRecord,
                               uint32_t* result);  // 0x819F
// A content listed into a body at a time, with its item and range (qmf_AviPlayListDescription).
uint32_t avi_sdk_AddMplsItem(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, qmf_AviEntryId content, uint32_t time,
                             const void* itemRecord, uint32_t* result);  // 0x819E
uint32_t avi_sdk_SetMplsRecord(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, const void* typedRecord,
                               uint32_t* result);  // 0x819D
// 0x819C
uint32_t avi_sdk_SetMplsInfoB(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, const void* informationRecord);
// A time put into a content's reference record (qmf_AviContentTimeRecord), its member made
// at the time given when it has none.
uint32_t avi_sdk_SetContentExtData(CS_AviAcsr* owner, qmf_AviEntryId contentEntryId, uint32_t time, uint32_t value,
                                   const void* extensionRecord);  // 0x818F
// Where a content goes in a date folder (A) and a date folder in a category folder (B) by
// time, in the zone given; positions from 0.
uint32_t avi_sdk_GetContentPositionA(CS_AviAcsr* owner, qmf_AviEntryId folder, uint32_t time, int16_t timeZoneOffset,
                                     uint32_t* position);  // 0x8182
uint32_t avi_sdk_GetContentPositionB(CS_AviAcsr* owner, qmf_AviEntryId folder, uint32_t time, int16_t timeZoneOffset,
                                     uint32_t* position);  // 0x8181
// One step of the walk over the three folder lists in time order from the caller's state
// (its cursors' lists, counts and positions), the state moved on. Its code is a free one:
// 0x817E is FindDateEntry's.
uint32_t avi_sdk_MergeNext(CS_AviAcsr* owner, qmf_AviMergeState* state, qmf_AviMergeStep* step,
                           uint32_t* found);  // 0x8164
// Whether the folder list of the parent entry the value names holds the date folder of the
// date-time record's local day (qmf_AviApi_FindDateEntry; Ex with flag 1: the day in the
// index's default zone). The flag out 1 when it does, 0 when it does not or the call fails.
uint32_t avi_sdk_FindDateEntry(CS_AviAcsr* owner, const void* dateRecord, uint32_t value,
                               uint8_t* found);  // 0x817E
uint32_t avi_sdk_FindDateEntryEx(CS_AviAcsr* owner, uint32_t flag, const void* dateRecord, uint32_t value,
                                 uint8_t* found);  // 0x817D
uint32_t avi_sdk_GetIndexSpecTable(CS_AviAcsr* owner, uint32_t selector, void* tablePointer);  // 0x816F

uint32_t avi_sdk_GetHeaderWord4(CS_AviAcsr* owner, uint32_t* value);  // 0x801A
uint32_t avi_sdk_SetHeaderWord4(CS_AviAcsr* owner, uint32_t value);  // 0x801B
uint32_t avi_sdk_GetIndexHeaderValue(CS_AviAcsr* owner, uint32_t* time);  // 0x801C
uint32_t avi_sdk_SetIndexHeaderValue(CS_AviAcsr* owner, uint32_t time);  // 0x801D
uint32_t avi_sdk_GetHeaderFlags(CS_AviAcsr* owner, uint32_t* word);  // 0x801E
uint32_t avi_sdk_GetHeaderFlag30(CS_AviAcsr* owner, uint32_t* flag);  // 0x801F
uint32_t avi_sdk_GetHeaderFlag31(CS_AviAcsr* owner, uint32_t* flag);  // 0x8020
uint32_t avi_sdk_GetHeaderWord16(CS_AviAcsr* owner, uint32_t* value);  // 0x8021
uint32_t avi_sdk_GetHeaderWord20(CS_AviAcsr* owner, uint32_t* value);  // 0x8022
uint32_t avi_sdk_GetLastMovieFileName(CS_AviAcsr* owner, void* name);  // 0x8023
uint32_t avi_sdk_SetLastMovieFileName(CS_AviAcsr* owner, const void* name);  // 0x8024
uint32_t avi_sdk_GetRootEntry(CS_AviAcsr* owner, qmf_AviEntryId* id);  // 0x8025
uint32_t avi_sdk_GetNextContentId(CS_AviAcsr* owner, uint32_t* highWord, uint32_t* lowWord);  // 0x8026
uint32_t avi_sdk_GetNamedValueCount(CS_AviAcsr* owner, uint16_t* count);  // 0x8027
uint32_t avi_sdk_GetNamedValueList(CS_AviAcsr* owner, uint32_t count, uint32_t startIndex, void* buffer);  // 0x8028
uint32_t avi_sdk_GetNamedValueSize(CS_AviAcsr* owner, uint32_t key, uint32_t* size);  // 0x8029
uint32_t avi_sdk_GetNamedValueByKey(CS_AviAcsr* owner, uint32_t key, void* name);  // 0x802A
uint32_t avi_sdk_GetUnusedNamedValueKey(CS_AviAcsr* owner, uint32_t* key);  // 0x802B
uint32_t avi_sdk_AddNamedValue(CS_AviAcsr* owner, uint32_t key, const void* name);  // 0x802C
uint32_t avi_sdk_GetProfileInfoEntry(CS_AviAcsr* owner, qmf_AviEntryId* id);  // 0x802E
uint32_t avi_sdk_GetPropBlockSize(CS_AviAcsr* owner, uint32_t* size);  // 0x802F
uint32_t avi_sdk_GetPropBlockTableCount(CS_AviAcsr* owner, uint16_t* count);  // 0x8030
uint32_t avi_sdk_GetPropBlockTable(CS_AviAcsr* owner, uint32_t startIndex, uint32_t count, uint32_t* items);  // 0x8031
uint32_t avi_sdk_GetGroupSetEntry(CS_AviAcsr* owner, qmf_AviEntryId* id);  // 0x8032
uint32_t avi_sdk_GetDefaultTimeZone(CS_AviAcsr* owner, int16_t* offset);  // 0x8033
uint32_t avi_sdk_SetDefaultTimeZone(CS_AviAcsr* owner, int16_t offset);  // 0x8034
uint32_t avi_sdk_HasThumbnailTable(CS_AviAcsr* owner, uint32_t* flag);  // 0x8035
uint32_t avi_sdk_GetThumbnailSlotSize(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t* size);  // 0x8036
// 0x8037
uint32_t avi_sdk_GetThumbnailTableItemCount(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint16_t* count);
uint32_t avi_sdk_GetThumbnailTableList(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t startIndex,
                                       uint32_t count, uint32_t* items);  // 0x8038
// The count of an item of the property block table or of a thumbnail table (its file's
// blocks or slots) as the table stores it: big-endian after the file's 12-byte name.
inline uint32_t avi_sdk_FileItemCount(const uint32_t* item) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(item) + 12;
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint32_t avi_sdk_HasExtDataTable(CS_AviAcsr* owner, uint32_t* flag);  // 0x8039
uint32_t avi_sdk_GetExtDataTableWord0(CS_AviAcsr* owner, uint32_t* value);  // 0x803A
uint32_t avi_sdk_GetExtDataTableCount(CS_AviAcsr* owner, uint16_t* count);  // 0x803B
// 0x803C
uint32_t avi_sdk_GetExtDataTableList(CS_AviAcsr* owner, uint32_t startIndex, uint32_t count, uint32_t* items);
// The header record's first seven fields in their order.
uint32_t avi_sdk_GetHeaderValues(CS_AviAcsr* owner, uint16_t* word0, uint16_t* word2, uint32_t* word4, uint32_t* time8,
                                 uint32_t* flags12, uint32_t* word16, uint32_t* word20);  // 0x80AD
uint32_t avi_sdk_GetHeaderWord0(CS_AviAcsr* owner, uint16_t* value);  // 0x80AE
uint32_t avi_sdk_GetHeaderWord2(CS_AviAcsr* owner, uint16_t* value);  // 0x80AF
uint32_t avi_sdk_SetHeaderWord2(CS_AviAcsr* owner, uint16_t value);  // 0x80B0
uint32_t avi_sdk_GetHeaderFlag17(CS_AviAcsr* owner, uint32_t* flag);  // 0x80B1
uint32_t avi_sdk_SetHeaderFlag17(CS_AviAcsr* owner, uint32_t flag);  // 0x80B2
uint32_t avi_sdk_GetHeaderFlag16(CS_AviAcsr* owner, uint32_t* flag);  // 0x80B3
uint32_t avi_sdk_SetHeaderFlag16(CS_AviAcsr* owner, uint32_t flag);  // 0x80B4
uint32_t avi_sdk_GetModificationTimeZone(CS_AviAcsr* owner, int16_t* offset);  // 0x80B5
uint32_t avi_sdk_SetModificationTimeZone(CS_AviAcsr* owner, int16_t offset);  // 0x80B6
uint32_t avi_sdk_GetPropBlockWord4(CS_AviAcsr* owner, uint32_t* value);  // 0x80B7
uint32_t avi_sdk_GetPropBlockWord8(CS_AviAcsr* owner, uint32_t* value);  // 0x80B8
uint32_t avi_sdk_GetIndexInfoName(CS_AviAcsr* owner, uint16_t* code, void* name);  // 0x80B9
uint32_t avi_sdk_SetIndexInfoName(CS_AviAcsr* owner, uint16_t code, const void* name);  // 0x80BA
uint32_t avi_sdk_GetIndexInfoFlags(CS_AviAcsr* owner, uint32_t* word);  // 0x80BB
uint32_t avi_sdk_GetIndexInfoMode(CS_AviAcsr* owner, uint32_t* value);  // 0x80BC
uint32_t avi_sdk_SetIndexInfoMode(CS_AviAcsr* owner, uint32_t value);  // 0x80BD
uint32_t avi_sdk_GetIndexInfoFlag0(CS_AviAcsr* owner, uint32_t* flag);  // 0x80BE
uint32_t avi_sdk_SetIndexInfoFlag0(CS_AviAcsr* owner, uint32_t flag);  // 0x80BF
uint32_t avi_sdk_GetBytePairCount(CS_AviAcsr* owner, uint16_t* count);  // 0x80C0
uint32_t avi_sdk_DeleteBytePair(CS_AviAcsr* owner, uint32_t index);  // 0x80C3
uint32_t avi_sdk_GetThumbnailFileCount(CS_AviAcsr* owner, uint16_t* count);  // 0x80C4
uint32_t avi_sdk_GetThumbnailFileRecord(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, void* record);  // 0x80C5
uint32_t avi_sdk_GetThumbnailFileWord10(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t* value);  // 0x80C6
uint32_t avi_sdk_GetThumbnailFileWord14(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t* value);  // 0x80C7
uint32_t avi_sdk_GetExtDataTableWord4(CS_AviAcsr* owner, uint32_t* value);  // 0x80C8
uint32_t avi_sdk_GetExtDataTableWord8(CS_AviAcsr* owner, uint32_t* value);  // 0x80C9
uint32_t avi_sdk_GetBytePairValue(CS_AviAcsr* owner, uint8_t keyByte, uint8_t* valueByte);  // 0x8111
uint32_t avi_sdk_GetPropBlockCount(CS_AviAcsr* owner, uint32_t* count);  // 0x811D
uint32_t avi_sdk_SetManagedContCateFlags(CS_AviAcsr* owner, uint32_t flags);  // 0x8165
uint32_t avi_sdk_GetManagedContCateFlags(CS_AviAcsr* owner, uint32_t* flags);  // 0x8166

uint32_t avi_sdk_GetEntryTypeWord(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t* word);  // 0x803D
uint32_t avi_sdk_GetEntryType(CS_AviAcsr* owner, qmf_AviEntryId entry, uint8_t* typeByte);  // 0x803E
uint32_t avi_sdk_GetParentEntry(CS_AviAcsr* owner, qmf_AviEntryId entry, qmf_AviEntryId* id);  // 0x803F
uint32_t avi_sdk_GetEntryBlockCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* count);  // 0x8045
uint32_t avi_sdk_GetEntryBlockIdList(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t startIndex, uint32_t count,
                                     uint32_t* blockIds);  // 0x8046
uint32_t avi_sdk_TrimEntryBlocks(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t minimumBlockCount);  // 0x8047
// A folder appended under the parent: what it holds (17 folders, 33 contents with their file
// records, 34 contents without), its folder code, zone and the blocks it starts with.
uint32_t avi_sdk_CreateFolderEntry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t time, uint32_t entryType,
                                   uint8_t attribute, int16_t timeZoneOffset, uint32_t sizeHint,
                                   qmf_AviEntryId* entry);  // 0x8049
uint32_t avi_sdk_DeleteFolderEntry(CS_AviAcsr* owner, qmf_AviEntryId folder, uint32_t modificationTime);  // 0x804A
uint32_t avi_sdk_GetFolderEntryCount(CS_AviAcsr* owner, qmf_AviEntryId rootFolder, uint32_t* count);  // 0x804C
uint32_t avi_sdk_GetFolderEntryList(CS_AviAcsr* owner, qmf_AviEntryId rootFolder, uint32_t startIndex, uint32_t count,
                                    uint32_t* ids);  // 0x804D
uint32_t avi_sdk_GetType11EntryCount(CS_AviAcsr* owner, qmf_AviEntryId folderContentEntry, uint32_t* count);  // 0x804E
uint32_t avi_sdk_GetType11EntryList(CS_AviAcsr* owner, qmf_AviEntryId folderContentEntry, uint32_t startIndex,
                                    uint32_t count, uint32_t* ids);  // 0x804F
// 0x8050: a content with its file record (none: without) appended to a date folder, whose
// modification time becomes the first time; the 64-bit size and the duration beside it.
uint32_t avi_sdk_AppendType11Entry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t folderModificationTime,
                                   uint32_t entryClass, uint32_t creationTime, uint32_t modificationTime,
                                   uint32_t sizeHigh, uint32_t sizeLow, uint32_t duration, uint16_t profileId,
                                   const qmf_AviMovieInfo* fileName, int16_t timeZoneOffset, uint32_t sizeHint,
                                   qmf_AviEntryId* entry);
// 0x8051
uint32_t avi_sdk_DeleteType11Entry(CS_AviAcsr* owner, qmf_AviEntryId contentEntryType0x11, uint32_t modificationTime);
uint32_t avi_sdk_GetLinkHolderEntry(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, qmf_AviEntryId* id);  // 0x806B
uint32_t avi_sdk_GetLinkedEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count);  // 0x806C
uint32_t avi_sdk_GetLinkedEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                    uint32_t count, uint32_t* ids);  // 0x806D
uint32_t avi_sdk_AttachLinkedEntry(CS_AviAcsr* owner, qmf_AviEntryId holderContentEntry,
                                   qmf_AviEntryId linkedContentEntry);  // 0x806E
uint32_t avi_sdk_DetachLinkedEntry(CS_AviAcsr* owner, qmf_AviEntryId holderContentEntry,
                                   qmf_AviEntryId linkedContentEntry);  // 0x806F
uint32_t avi_sdk_GetEntrySubType(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t* value);  // 0x80CA
uint32_t avi_sdk_GetChildParentEntry(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, qmf_AviEntryId* id);  // 0x80E2
uint32_t avi_sdk_GetChildEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count);  // 0x80E3
uint32_t avi_sdk_GetChildEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                   uint32_t count, uint32_t* ids);  // 0x80E4
uint32_t avi_sdk_AttachChildEntry(CS_AviAcsr* owner, qmf_AviEntryId parentContentEntry,
                                  qmf_AviEntryId childContentEntry);  // 0x80E5
uint32_t avi_sdk_DetachChildEntry(CS_AviAcsr* owner, qmf_AviEntryId parentContentEntry,
                                  qmf_AviEntryId childContentEntry);  // 0x80E6
uint32_t avi_sdk_AppendType12Entry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t folderModificationTime,
                                   uint32_t flagNibble, uint32_t creationTime, uint32_t modificationTime,
                                   uint32_t duration, uint32_t profileIndex, int16_t timeZoneOffset,
                                   uint32_t sizeHint, qmf_AviEntryId* entry);  // 0x810C
// 0x810E
uint32_t avi_sdk_DeleteType12Entry(CS_AviAcsr* owner, qmf_AviEntryId contentEntryType0x12, uint32_t modificationTime);
uint32_t avi_sdk_GetType12EntryCount(CS_AviAcsr* owner, qmf_AviEntryId folderContentEntry, uint32_t* count);  // 0x810F
uint32_t avi_sdk_GetType12EntryList(CS_AviAcsr* owner, qmf_AviEntryId folderContentEntry, uint32_t startIndex,
                                    uint32_t count, uint32_t* ids);  // 0x8110
// 0x8185
uint32_t avi_sdk_GetEntryInfo(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* validFlag, uint8_t* typeByte);

// 0x8040
uint32_t avi_sdk_GetContentId(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* highWord, uint32_t* lowWord);
uint32_t avi_sdk_HasEntryTimeZone(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* flag);  // 0x8041
uint32_t avi_sdk_GetEntryTimeZone(CS_AviAcsr* owner, qmf_AviEntryId entry, int16_t* offset);  // 0x8042
uint32_t avi_sdk_SetEntryTimeZone(CS_AviAcsr* owner, qmf_AviEntryId entry, int16_t offset);  // 0x8043
uint32_t avi_sdk_DeleteEntryTimeZone(CS_AviAcsr* owner, qmf_AviEntryId entry);  // 0x8044
uint32_t avi_sdk_GetContentFlagBit14(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* flag);  // 0x8053
uint32_t avi_sdk_SetContentFlagBit14(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t flag);  // 0x8054
uint32_t avi_sdk_GetContentFlagNibble(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* value);  // 0x8055
uint32_t avi_sdk_SetContentFlagNibble(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t value);  // 0x8056
uint32_t avi_sdk_GetContentTime46(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* time);  // 0x8057
uint32_t avi_sdk_SetContentTime46(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t time);  // 0x8058
uint32_t avi_sdk_GetContentTime50(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* time);  // 0x8059
uint32_t avi_sdk_SetContentTime50(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t time);  // 0x805A
uint32_t avi_sdk_GetContentCreationTime(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* time);  // 0x805B
uint32_t avi_sdk_SetContentCreationTime(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t time);  // 0x805C
uint32_t avi_sdk_GetContentModificationTime(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* time);  // 0x805D
uint32_t avi_sdk_SetContentModificationTime(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t time);  // 0x805E
uint32_t avi_sdk_GetContentProfileIndex(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint16_t* index);  // 0x805F
// 0x8060
uint32_t avi_sdk_SetContentProfileIndex(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint16_t profileIndex);
uint32_t avi_sdk_GetContentDuration(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* duration);  // 0x8061
uint32_t avi_sdk_SetContentDuration(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t duration);  // 0x8062
uint32_t avi_sdk_GetContentNamedValueKeys(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, void* record,
                                          void* record2);  // 0x8063
uint32_t avi_sdk_SetContentNamedValueKey(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t key,
                                         const void* data);  // 0x8064
uint32_t avi_sdk_GetContentValuePair24(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* highWord,
                                       uint32_t* lowWord);  // 0x8065
uint32_t avi_sdk_SetContentValuePair24(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t highWord,
                                       uint32_t lowWord);  // 0x8066
uint32_t avi_sdk_GetContentTextCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count);  // 0x8067
uint32_t avi_sdk_GetContentText(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, void* text);  // 0x8068
uint32_t avi_sdk_SetContentText(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, const void* text);  // 0x8069
uint32_t avi_sdk_DeleteContentText(CS_AviAcsr* owner, qmf_AviEntryId contentEntry);  // 0x806A
uint32_t avi_sdk_GetEntryTag124Data(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* existsFlag, uint32_t* code,
                                    uint16_t* value, void* dataLength);  // 0x80CC
uint32_t avi_sdk_GetEntryTag124Body(CS_AviAcsr* owner, qmf_AviEntryId entry, void* data);  // 0x80CD
uint32_t avi_sdk_SetEntryTag124(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t codeFlagValue, uint32_t length,
                                const void* data);  // 0x80CE
uint32_t avi_sdk_DeleteEntryTag124(CS_AviAcsr* owner, qmf_AviEntryId entry);  // 0x80CF
uint32_t avi_sdk_GetEntryTag141Head(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* existsFlag, uint16_t* code,
                                    void* dataLength);  // 0x80D0
uint32_t avi_sdk_SetEntryTag141(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t code, uint32_t length,
                                const void* data);  // 0x80D2
uint32_t avi_sdk_DeleteEntryTag141(CS_AviAcsr* owner, qmf_AviEntryId entry);  // 0x80D3
uint32_t avi_sdk_GetFolderWord(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t* word);  // 0x80D4
uint32_t avi_sdk_GetFolderCategory(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* value);  // 0x80D5
uint32_t avi_sdk_SetFolderCategory(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t value);  // 0x80D6
uint32_t avi_sdk_GetFolderCreationTime(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* time);  // 0x80D7
uint32_t avi_sdk_SetFolderCreationTime(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t time);  // 0x80D8
uint32_t avi_sdk_GetFolderModificationTime(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* time);  // 0x80D9
uint32_t avi_sdk_SetFolderModificationTime(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t time);  // 0x80DA
uint32_t avi_sdk_GetContentFlagWord(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint16_t* word);  // 0x80DD
uint32_t avi_sdk_GetContentFlagBit15(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* flag);  // 0x80DE
uint32_t avi_sdk_SetContentFlagBit15(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t flag);  // 0x80DF
uint32_t avi_sdk_GetContentFlagBit4(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* flag);  // 0x80E0
uint32_t avi_sdk_SetContentFlagBit4(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t flag);  // 0x80E1
uint32_t avi_sdk_GetBookmarkWord(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint16_t* value);  // 0x80E9
uint32_t avi_sdk_GetBookmarkCreationTime(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint32_t* time);  // 0x80EA
uint32_t avi_sdk_SetBookmarkCreationTime(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint32_t time);  // 0x80EB
// 0x80EC
uint32_t avi_sdk_GetBookmarkModificationTime(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint32_t* time);
// 0x80ED
uint32_t avi_sdk_SetBookmarkModificationTime(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint32_t time);
uint32_t avi_sdk_GetClass2EntryWord(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t* value);  // 0x80FE
uint32_t avi_sdk_GetContentFlagBits6(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* value);  // 0x810A
uint32_t avi_sdk_SetContentFlagBits6(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t value);  // 0x810B

uint32_t avi_sdk_CreateGroupEntry(CS_AviAcsr* owner, qmf_AviEntryId groupSetEntry, uint32_t time,
                                  int16_t timeZoneOffset, const void* initialData, qmf_AviEntryId* entry);  // 0x8070
uint32_t avi_sdk_DeleteGroupEntry(CS_AviAcsr* owner, qmf_AviEntryId groupEntry);  // 0x8071
uint32_t avi_sdk_GetGroupMemberCount(CS_AviAcsr* owner, qmf_AviEntryId groupEntry, uint32_t* count);  // 0x8072
uint32_t avi_sdk_GetGroupMemberList(CS_AviAcsr* owner, qmf_AviEntryId groupEntry, uint32_t startIndex, uint32_t count,
                                    uint32_t* ids);  // 0x8073
uint32_t avi_sdk_AddGroupMember(CS_AviAcsr* owner, qmf_AviEntryId groupEntry, uint32_t modificationTime,
                                qmf_AviEntryId contentEntry);  // 0x8074
uint32_t avi_sdk_RemoveGroupMember(CS_AviAcsr* owner, qmf_AviEntryId groupEntry, uint32_t modificationTime,
                                   qmf_AviEntryId contentEntry);  // 0x8075
uint32_t avi_sdk_GetReferenceDstEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count);  // 0x8076
uint32_t avi_sdk_GetReferenceDstEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                          uint32_t count, uint32_t* ids);  // 0x8077
uint32_t avi_sdk_GetReferenceSrcEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count);  // 0x8078
uint32_t avi_sdk_GetReferenceSrcEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                          uint32_t count, uint32_t* ids);  // 0x8079
// 0x807A
uint32_t avi_sdk_AddReference(CS_AviAcsr* owner, qmf_AviEntryId sourceContentEntry,
                              qmf_AviEntryId destinationContentEntry);
// 0x807B
uint32_t avi_sdk_RemoveReference(CS_AviAcsr* owner, qmf_AviEntryId sourceContentEntry,
                                 qmf_AviEntryId destinationContentEntry);
// 0x807C
uint32_t avi_sdk_CreateCollectionFolder(CS_AviAcsr* owner, uint32_t parent, uint32_t time, qmf_AviEntryId folderKind,
                                        int16_t timeZoneOffset, uint32_t sizeHint, qmf_AviEntryId* entry);
uint32_t avi_sdk_DeleteCollectionFolder(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder,
                                        uint32_t modificationTime);  // 0x807D
// 0x807F
uint32_t avi_sdk_GetCollectionFolderCount(CS_AviAcsr* owner, qmf_AviEntryId rootCollectionFolder, uint32_t* count);
uint32_t avi_sdk_GetCollectionFolderList(CS_AviAcsr* owner, qmf_AviEntryId rootCollectionFolder, uint32_t startIndex,
                                         uint32_t count, uint32_t* ids);  // 0x8080
// 0x8081
uint32_t avi_sdk_GetCollectionItemEntryCount(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder, uint32_t* count);
uint32_t avi_sdk_GetCollectionItemEntryList(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder, uint32_t startIndex,
                                            uint32_t count, uint32_t* ids);  // 0x8082
uint32_t avi_sdk_AppendCollectionItemEntry(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder,
                                           uint32_t modificationTime, qmf_AviEntryId contentEntry);  // 0x8083
uint32_t avi_sdk_InsertCollectionItemEntry(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder, uint32_t itemIndex,
                                           uint32_t modificationTime, qmf_AviEntryId contentEntry);  // 0x8084
uint32_t avi_sdk_RemoveCollectionItemEntry(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder,
                                           uint32_t modificationTime, qmf_AviEntryId contentEntry);  // 0x8085
// 0x8087
uint32_t avi_sdk_GetCollectionFolderEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count);
uint32_t avi_sdk_GetCollectionFolderEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                              uint32_t count, uint32_t* ids);  // 0x8088
// 0x8089
uint32_t avi_sdk_GetPlayListFolderDataFlag(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t* flag);
uint32_t avi_sdk_GetPlayListFolderData(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, void* record);  // 0x808A
uint32_t avi_sdk_SetPlayListFolderData(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t modificationTime,
                                       const void* record);  // 0x808B
uint32_t avi_sdk_DeletePlayListFolderData(CS_AviAcsr* owner, qmf_AviEntryId playListFolder,
                                          uint32_t modificationTime);  // 0x808C
uint32_t avi_sdk_GetBookmarkCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count);  // 0x80DB
uint32_t avi_sdk_GetBookmarkList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex, uint32_t count,
                                 uint32_t* ids);  // 0x80DC
uint32_t avi_sdk_GetMemberGroupCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count);  // 0x80E7
uint32_t avi_sdk_GetMemberGroupList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                    uint32_t count, uint32_t* ids);  // 0x80E8
uint32_t avi_sdk_CreateBookmarkEntry(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t time,
                                     uint32_t timeOffset, int16_t timeZoneOffset, const void* initialData,
                                     qmf_AviEntryId* entry);  // 0x80EE
uint32_t avi_sdk_DeleteBookmarkEntry(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry);  // 0x80EF
uint32_t avi_sdk_GetBookmarkTimeOffset(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint32_t* offset);  // 0x80F0
// 0x80F1
uint32_t avi_sdk_CreatePlayListFolder(CS_AviAcsr* owner, uint32_t parent, uint32_t time, qmf_AviEntryId folderKind,
                                      int16_t timeZoneOffset, const void* initialData, qmf_AviEntryId* entry);
// 0x80F2
uint32_t avi_sdk_DeletePlayListFolder(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t modificationTime);
// 0x80F4
uint32_t avi_sdk_GetPlayListFolderCount(CS_AviAcsr* owner, qmf_AviEntryId rootPlayListFolder, uint32_t* count);
uint32_t avi_sdk_GetPlayListFolderList(CS_AviAcsr* owner, qmf_AviEntryId rootPlayListFolder, uint32_t startIndex,
                                       uint32_t count, uint32_t* ids);  // 0x80F5
// 0x80F6
uint32_t avi_sdk_GetPlayListItemEntryCount(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t* count);
uint32_t avi_sdk_GetPlayListItemEntryList(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t startIndex,
                                          uint32_t count, uint32_t* ids);  // 0x80F7
uint32_t avi_sdk_AppendPlayListItemEntry(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t modificationTime,
                                         qmf_AviEntryId contentEntry);  // 0x80F8
uint32_t avi_sdk_InsertPlayListItemEntry(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t modificationTime,
                                         uint32_t itemIndex, qmf_AviEntryId contentEntry);  // 0x80F9
uint32_t avi_sdk_RemovePlayListItemEntryAt(CS_AviAcsr* owner, qmf_AviEntryId playListFolder,
                                           uint32_t modificationTime, uint32_t itemIndex);  // 0x80FA
uint32_t avi_sdk_RemovePlayListItemEntry(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t modificationTime,
                                         qmf_AviEntryId contentEntry);  // 0x80FB
// 0x80FC
uint32_t avi_sdk_GetPlayListFolderEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count);
uint32_t avi_sdk_GetPlayListFolderEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                            uint32_t count, uint32_t* ids);  // 0x80FD
uint32_t avi_sdk_SetPairedEntries(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, qmf_AviEntryId previousEntry,
                                  qmf_AviEntryId nextEntry, uint32_t alsoLinkFlag);  // 0x8108
uint32_t avi_sdk_DetachPairedEntry(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t alsoUnlinkFlag);  // 0x8109
uint32_t avi_sdk_GetEntryByteCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* count);  // 0x8191
uint32_t avi_sdk_AddEntryByte(CS_AviAcsr* owner, qmf_AviEntryId entry, uint8_t byteValue);  // 0x8193
uint32_t avi_sdk_RemoveEntryByte(CS_AviAcsr* owner, qmf_AviEntryId entry, uint8_t byteValue);  // 0x8194
uint32_t avi_sdk_GetFolderValueCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* count);  // 0x8195
uint32_t avi_sdk_GetFolderValueList(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t startIndex, uint32_t count,
                                    uint32_t* values);  // 0x8196
uint32_t avi_sdk_AddFolderValue(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t value);  // 0x8197
uint32_t avi_sdk_RemoveFolderValue(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t value);  // 0x8198

// 0x808D
uint32_t avi_sdk_GetProfileDataCount(CS_AviAcsr* owner, qmf_AviEntryId profileInformationEntry, uint16_t* count);
uint32_t avi_sdk_GetProfileDataList(CS_AviAcsr* owner, qmf_AviEntryId profileInformationEntry, uint32_t startIndex,
                                    uint32_t count, void* records);  // 0x808E
// 0x808F
uint32_t avi_sdk_AddProfileData(CS_AviAcsr* owner, qmf_AviEntryId profileInformationEntry, const void* profileRecord);
uint32_t avi_sdk_GetEntryTag1Value(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* value);  // 0x8090
uint32_t avi_sdk_GetEntryTag5Value(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* value);  // 0x8092
uint32_t avi_sdk_GetAuxiliaryItemCount(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, uint16_t* count);  // 0x8093
uint32_t avi_sdk_GetAuxiliaryItemList(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, uint32_t startIndex,
                                      uint32_t count, uint32_t* array);  // 0x8094
uint32_t avi_sdk_GetAuxiliaryItem(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, const void* keyRecord,
                                  void* dataRecord);  // 0x8095
uint32_t avi_sdk_SetAuxiliaryItem(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, const void* keyRecord,
                                  const void* dataRecord);  // 0x8096
uint32_t avi_sdk_SetAuxiliaryRecord(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, const void* record);  // 0x8097
uint32_t avi_sdk_SetAuxiliaryValue(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, uint32_t value);  // 0x8098
uint32_t avi_sdk_AllocThumbnailSlots(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t thumbnailFileIndex,
                                     uint32_t slotCount, uint32_t* slotNumbers);  // 0x8099
uint32_t avi_sdk_GetEntryUsedBlockCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* count);  // 0x809A
uint32_t avi_sdk_GetEntryFilledBlockCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* count);  // 0x809B
uint32_t avi_sdk_GetEntryBlockList(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t startIndex, uint32_t count,
                                   uint32_t* blockIds);  // 0x809C
uint32_t avi_sdk_GetThumbnailDataSize(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* size);  // 0x809D
uint32_t avi_sdk_ReadThumbnailData(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t offset, uint32_t length,
                                   void* destinationBuffer);  // 0x809E
uint32_t avi_sdk_SetThumbnailData(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t thumbnailFileIndex,
                                  uint32_t length, const void* data);  // 0x809F
uint32_t avi_sdk_WriteThumbnailData(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t offset, uint32_t length,
                                    const void* sourceBuffer);  // 0x80A0
// 0x80A1
uint32_t avi_sdk_DeleteThumbnailDataRange(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t offset, uint32_t length);
uint32_t avi_sdk_ClearEntryThumbnailData(CS_AviAcsr* owner, qmf_AviEntryId entry);  // 0x80A2
uint32_t avi_sdk_GetExtDataKeyCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t* count);  // 0x80A3
uint32_t avi_sdk_GetExtDataKeyList(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t startIndex, uint32_t count,
                                   uint32_t* arrayKeyRecords);  // 0x80A4
uint32_t avi_sdk_ReadExtData(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, uint32_t offset,
                             uint32_t length, void* destinationBuffer);  // 0x80A5
// 0x80A6
uint32_t avi_sdk_SetExtData(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, const void* sourceBuffer);
uint32_t avi_sdk_DeleteExtData(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord);  // 0x80A7
// 0x80A8
uint32_t avi_sdk_GetExtDataLock(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, uint32_t* flag);
// 0x80A9
uint32_t avi_sdk_SetExtDataLock(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, uint32_t lockFlag);
uint32_t avi_sdk_WriteExtData(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, uint16_t offset,
                              uint16_t length, const void* sourceBuffer);  // 0x80AA
uint32_t avi_sdk_DeleteExtDataRange(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, uint32_t offset,
                                    uint32_t length);  // 0x80AB
uint32_t avi_sdk_ClearEntryExtData(CS_AviAcsr* owner, qmf_AviEntryId entry);  // 0x80AC
uint32_t avi_sdk_CreateProfileInfoEntry(CS_AviAcsr* owner, const void* initialData, qmf_AviEntryId* entry);  // 0x80FF
uint32_t avi_sdk_DeleteProfileInfoEntry(CS_AviAcsr* owner, qmf_AviEntryId profileInformationEntry);  // 0x8100
uint32_t avi_sdk_CreateGroupSetEntry(CS_AviAcsr* owner, const void* initialData, qmf_AviEntryId* entry);  // 0x8101
uint32_t avi_sdk_DeleteGroupSetEntry(CS_AviAcsr* owner, qmf_AviEntryId groupSetEntry);  // 0x8102
uint32_t avi_sdk_GetGroupSetCount(CS_AviAcsr* owner, qmf_AviEntryId groupSetEntry, uint32_t* count);  // 0x8103
uint32_t avi_sdk_GetGroupSetList(CS_AviAcsr* owner, qmf_AviEntryId groupSetEntry, uint32_t startIndex, uint32_t count,
                                 uint32_t* ids);  // 0x8104
uint32_t avi_sdk_CreateAuxiliaryEntry(CS_AviAcsr* owner, const void* initialData, qmf_AviEntryId* entry);  // 0x8105
uint32_t avi_sdk_DeleteAuxiliaryEntry(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry);  // 0x8106

uint32_t avi_sdk_GetThumbnailExtendCount(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t pairCount,
                                         const void* pairTable, uint32_t* slotsToAdd);  // 0x811B
uint32_t avi_sdk_ExtendThumbnailTable(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t slotsToAdd,
                                      uint32_t* slotsAdded);  // 0x811C


// ---- common routines: log records, dates and times, the list iterator, file-state modes ----

// The date record of the date-range operations; a zero field is not given.
struct avi_Date {
    uint16_t year;
    uint8_t month;
    uint8_t day;
};
// The wide date-time record: the same seven values, 16 bits each, as the library's path
// operations report a file's times.
typedef qmf_AviPathDateTime avi_WideDateTime;
constexpr uint32_t AVI_LIB_ERR_DATE_TIME = 0x100C;
constexpr uint32_t AVI_LIB_ERR_STATE = 0x1006;
constexpr uint32_t AVI_LIB_ERR_NO_OBJECT = 0x1009;
constexpr uint32_t AVI_LIB_ERR_NOT_A_FOLDER = 0x1010;
constexpr uint32_t AVI_LIB_ERR_NOT_A_FILE = 0x1011;
constexpr uint32_t AVI_LIB_ERR_ARGUMENT = 0x1012;
constexpr uint32_t AVI_LIB_ERR_SHORT_TRANSFER = 0x1017;

// Records the failure in the log (none: nothing) and returns the code unchanged.
uint32_t avi_lib_LogError(CS_AviLog* log, uint32_t module, uint32_t code, uint32_t function, uint32_t line);
// Seconds since 1972 of the record, its zone ignored; range flag 1 outside the index's time
// range (seconds 0 or 0xFFFFFFFF); 0x100C for a field out of range.
uint32_t avi_lib_DateTimeToSec(const avi_DateTime* dateTime, uint32_t* seconds, uint32_t* rangeFlag);
// The same, then the zone subtracted (local time to UTC), saturating at both ends.
uint32_t avi_lib_LocalDateTimeToSec(const avi_DateTime* dateTime, uint32_t* seconds);
uint32_t avi_lib_WideDateTimeToSec(const avi_WideDateTime* dateTime, uint32_t* seconds);
void avi_lib_SecToDateTime(uint32_t seconds, int16_t zone, avi_DateTime* dateTime);
void avi_lib_SecToWideDateTime(uint32_t seconds, avi_WideDateTime* dateTime);
void avi_lib_UtcSecToLocalDateTime(uint32_t utcSeconds, int16_t zone, int16_t defaultZone, avi_DateTime* dateTime,
                                   uint32_t* localSeconds);
uint32_t avi_lib_AddZoneOffset(uint32_t seconds, int16_t zone, uint32_t* out);
uint32_t avi_lib_SecToDateOnly(uint32_t seconds, avi_Date* date);
uint32_t avi_lib_GetDateStartSec(const avi_Date* date, uint32_t* seconds);
uint32_t avi_lib_GetDateEndSec(const avi_Date* date, uint32_t* seconds);
uint32_t avi_lib_GetDateRangeSec(const avi_Date* first, const avi_Date* last, uint32_t* start, uint32_t* end);
uint32_t avi_lib_IsSameDateTimeSec(uint32_t seconds, int16_t zone, const avi_DateTime* dateTime);
uint32_t avi_lib_CheckDateTimeRange(const avi_DateTime* dateTime, uint32_t* tooLate, uint32_t* tooEarly);
uint32_t avi_lib_IsEqualDateTime(const avi_DateTime* a, const avi_DateTime* b);
uint32_t avi_lib_IsEqualWideDateTime(const avi_WideDateTime* a, const avi_WideDateTime* b);
uint32_t avi_lib_IsEqualWideToDateTime(const avi_WideDateTime* a, const avi_DateTime* b);
uint32_t avi_lib_IsEmptyDateTime(const avi_DateTime* dateTime);
void avi_lib_ClearDateTime(avi_DateTime* dateTime);

// A 100-entry window over a list of entry ids the index reads in chunks.
struct avi_ListIterator {
    CS_AviAcsr* owner;
    uint8_t cacheValid;
    uint32_t cache[100];
    uint32_t firstCached;  // 0xFFFFFFFF after initialisation
    uint32_t lastCached;
    uint32_t listKey;
    uint32_t chunkSize;  // at most 100
    uint32_t totalCount;
};
uint32_t avi_lib_InitIterator(avi_ListIterator* iterator, CS_AviAcsr* owner, uint32_t listKey, uint32_t totalCount,
                              uint32_t chunkSize);
// The entry id at a position of the list, each through its SDK list read.
uint32_t avi_util_GetFolderEntry(avi_ListIterator* iterator, uint32_t position, qmf_AviEntryId* entry);
uint32_t avi_util_GetType11Entry(avi_ListIterator* iterator, uint32_t position, qmf_AviEntryId* entry);
uint32_t avi_util_GetCollectionItemEntry(avi_ListIterator* iterator, uint32_t position, qmf_AviEntryId* entry);
uint32_t avi_util_GetCollectionFolderEntry(avi_ListIterator* iterator, uint32_t position, qmf_AviEntryId* entry);
uint32_t avi_util_GetType12Entry(avi_ListIterator* iterator, uint32_t position, qmf_AviEntryId* entry);
uint32_t avi_util_GetGroupMember(avi_ListIterator* iterator, uint32_t position, qmf_AviEntryId* entry);
uint32_t avi_util_GetGroupSetEntry(avi_ListIterator* iterator, uint32_t position, qmf_AviEntryId* entry);
// Files and folders on the medium, through the file port.
uint32_t avi_util_IsExistFile(CS_AviAcsr* owner, const char* path, uint32_t* found, uint64_t* size,
                              avi_WideDateTime* dateTimeA, avi_WideDateTime* dateTimeB);
uint32_t avi_util_CreateSizedFile(CS_AviAcsr* owner, const char* path, uint64_t size, qmf_AviFile* file);
uint32_t avi_util_IsExistDirectory(CS_AviAcsr* owner, const char* path, uint32_t* found);
// Check modes: kind 0 format, 1 normal, 2 restore from source 1 (original) or 2 (backup).
uint32_t avi_lib_ConvCheckMode(uint32_t mode, uint32_t source, uint32_t* kind, uint32_t* outSource);
uint32_t avi_lib_CheckModeToFileState(uint32_t kind, uint32_t source, uint32_t* fileState);
uint32_t avi_lib_FileStateToCheckMode(uint32_t fileState, uint32_t* kind, uint32_t* source);
// Whole megabytes (2^20 bytes), down or up; 0xFFFFFFFF with the flag 1 past 32 bits.
uint32_t avi_lib_BytesToMByte(uint64_t bytes, uint32_t* overflow);
uint32_t avi_lib_BytesToMByteRoundUp(uint64_t bytes, uint32_t* overflow);
int32_t avi_lib_ReplaceSlashToChar(int32_t length, char* text, char character);
char* avi_lib_ValueToDecStr(uint32_t value, char* buffer);
uint32_t avi_lib_DecStrToValue(const char* text);

// ---- file objects and the medium information of an engine -----------------------------------

struct avi_MediumInfo;
struct avi_FileObject;
constexpr uint32_t AVI_MEDIUM_READ_ONLY = 1;
constexpr uint32_t AVI_MEDIUM_WRITABLE = 2;
uint32_t avi_medium_NewMediumInfo(CS_AviAcsr* owner, avi_MediumInfo** out, CS_AviLog* log, uint32_t state);
uint32_t avi_medium_DeleteMediumInfo(CS_AviAcsr* owner, avi_MediumInfo** object);
void avi_medium_InitMediumInfo(avi_MediumInfo* object, CS_AviLog* log, uint32_t state);
uint32_t avi_medium_SetState(avi_MediumInfo* object, uint32_t state);
uint32_t avi_medium_Regist(avi_MediumInfo* object, avi_FileObject* file);
// The slot number from 1 that held the file; 10 when none did.
uint32_t avi_medium_Unregist(avi_MediumInfo* object, avi_FileObject* file);
void avi_medium_PrintMediumInfo(const avi_MediumInfo* object);
uint32_t avi_medium_GetState(const avi_MediumInfo* object);
uint32_t avi_medium_IsNotWritable(const avi_MediumInfo* object);
uint32_t avi_file_NewFileManager(CS_AviAcsr* owner, avi_MediumInfo* medium, CS_AviLog* log, avi_FileObject** out);
uint32_t avi_file_DeleteFileManager(CS_AviAcsr* owner, avi_FileObject** file);
// A path of 100 characters or more: 4114.
uint32_t avi_file_SetFilePath(avi_FileObject* file, const char* path);
uint32_t avi_file_RefreshInfo(CS_AviAcsr* owner, avi_FileObject* file);
uint32_t avi_file_CheckFile(CS_AviAcsr* owner, avi_FileObject* file, uint32_t* isFile);
uint32_t avi_file_GetFileInfo(CS_AviAcsr* owner, avi_FileObject* file, uint32_t* exists, uint32_t* sizeHigh,
                              uint32_t* sizeLow, avi_WideDateTime* otherTime, avi_WideDateTime* modificationTime);
uint32_t avi_file_CheckDirectory(CS_AviAcsr* owner, avi_FileObject* file, uint32_t* isDirectory);
uint32_t avi_file_GetModificationTime(CS_AviAcsr* owner, avi_FileObject* file, avi_DateTime* dateTime);
uint32_t avi_file_SetAttribute(CS_AviAcsr* owner, avi_FileObject* file, uint32_t set, uint32_t clear);
uint32_t avi_file_Create(CS_AviAcsr* owner, avi_FileObject* file, uint32_t sizeLow, uint32_t sizeHigh);
uint32_t avi_file_MakeDirectory(CS_AviAcsr* owner, avi_FileObject* file);
uint32_t avi_file_Delete(CS_AviAcsr* owner, avi_FileObject* file, uint32_t* deleted);
uint32_t avi_file_Open(CS_AviAcsr* owner, avi_FileObject* file);
uint32_t avi_file_OpenWritable(CS_AviAcsr* owner, avi_FileObject* file);
uint32_t avi_file_Close(avi_FileObject* file);
qmf_AviFile* avi_file_GetHandle(avi_FileObject* file);
char* avi_file_GetPath(avi_FileObject* file);
uint32_t avi_file_IsOpen(const avi_FileObject* file);
uint32_t avi_file_IsReadOnly(const avi_FileObject* file);
uint32_t avi_file_IsNotReadOnly(const avi_FileObject* file);
uint32_t avi_file_IsSystem(const avi_FileObject* file);
uint32_t avi_file_IsNotSystem(const avi_FileObject* file);
uint32_t avi_file_IsHidden(const avi_FileObject* file);
uint32_t avi_file_IsNotHidden(const avi_FileObject* file);

// ---- the file port's and memory's wrappers --------------------------------------------------
// A short transfer without a pending error gives 0x1017.
uint32_t avi_io_GetMediaRemainInfo(CS_AviAcsr* owner, const char* path, uint32_t* wholeMegabytes,
                                   uint32_t* remainingMegabytes);                      // 0x8134
uint32_t avi_io_GetFileModificationTime(CS_AviAcsr* owner, const char* path, uint8_t* exists,
                                        avi_WideDateTime* dateTime);                     // 0x8133
uint32_t avi_io_IsExistFile(CS_AviAcsr* owner, const char* path, uint8_t* exists, uint32_t* kind, uint32_t* sizeHigh,
                            uint32_t* sizeLow, avi_WideDateTime* dateTimeA, avi_WideDateTime* dateTimeB,
                            uint8_t* readOnly, uint8_t* system, uint8_t* hidden);        // 0x8132
uint32_t avi_io_IsExistPath(CS_AviAcsr* owner, const char* path, uint8_t* exists, uint32_t* kind);  // 0x812D
uint32_t avi_io_ModChmod(CS_AviAcsr* owner, const char* path, uint32_t set, uint32_t clear);      // 0x8130
uint32_t avi_io_Chmod(CS_AviAcsr* owner, const char* path, uint32_t attributes);                 // 0x812F
uint32_t avi_io_DeleteFile(CS_AviAcsr* owner, const char* path);                                  // 0x812C
uint32_t avi_io_Mkdir(CS_AviAcsr* owner, const char* path);                                       // 0x812B
uint32_t avi_io_FWrite(const void* buffer, uint32_t length, qmf_AviFile* file);                   // 0x8129
uint32_t avi_io_FRead(void* buffer, uint32_t length, qmf_AviFile* file);                          // 0x8128
uint32_t avi_io_FWriteUInt16(uint16_t value, qmf_AviFile* file);
uint32_t avi_io_FWriteInt16(int16_t value, qmf_AviFile* file);
uint32_t avi_io_FWriteUInt32(uint32_t value, qmf_AviFile* file);
uint32_t avi_io_FWriteInt32(int32_t value, qmf_AviFile* file);
uint32_t avi_io_FReadUInt16(uint16_t* value, qmf_AviFile* file);
uint32_t avi_io_FReadInt16(int16_t* value, qmf_AviFile* file);
uint32_t avi_io_FReadUInt32(uint32_t* value, qmf_AviFile* file);
uint32_t avi_io_FReadInt32(int32_t* value, qmf_AviFile* file);
uint32_t avi_io_FGetFileSize(qmf_AviFile* file, uint32_t* size);                                  // 0x8127
// An offset of 2^31 or more is reached by two seeks.
uint32_t avi_io_FSeekUInt32(qmf_AviFile* file, uint32_t offset, uint32_t origin);                 // 0x8135
uint32_t avi_io_FTell(qmf_AviFile* file, uint32_t* position);                                     // 0x8125
uint32_t avi_io_FClose(qmf_AviFile* file);                                                        // 0x8124
uint32_t avi_io_FOpen(const char* path, uint32_t mode, qmf_AviFile* file);                        // 0x8123
// Null block: 0x8001.
uint32_t avi_lib_Malloc(CS_AviAcsr* owner, uint32_t size, void** block);                          // 0x811F
uint32_t avi_lib_Calloc(CS_AviAcsr* owner, uint32_t size, void** block);                          // 0x8120
// The memory error the free left, taken and cleared.
uint32_t avi_lib_Free(CS_AviAcsr* owner, void* block);                                            // 0x8121
uint32_t avi_lib_ClearMemoryError(CS_AviAcsr* owner);
uint32_t avi_lib_GetRemainMemorySize(CS_AviAcsr* owner, uint32_t* size);

// ---- editor queries by content position ---------------------------------------------------

// A content in a category's date list (list kind 0: date number, content number, from 1) or
// in the play-list list (1: play-list number, item number).
struct avi_ContentPosition {
    uint32_t dateNumber;
    uint32_t contentNumber;
};
// A content's name: its root folder's kind and its name relative to that folder.
struct avi_NameRecord {
    uint8_t rootKind;
    char relativeName[22];
};
// The file check of a content: state 0 consistent, 1 inconsistent, 2 absent.
struct avi_ContentFileRecord {
    uint32_t state;
    uint8_t readOnly;
    uint64_t size;
};
// 0, or 4102 when the editor's state refuses the function number (AviEdit's numbers); no
// editor refuses every one. The gate's table by itself: AdmitsFunction.
uint32_t avi_edit_CheckState(avi_AVIndexEditor* editor, uint32_t function);
uint32_t avi_edit_AdmitsFunction(int32_t state, uint32_t function);
// The content count of one date (of one play list); date number 0 or past the count: 4119.
uint32_t avi_edit_GetDateContentsCount(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                       uint32_t dateNumber, uint32_t* count);
// Category 0 or 1; member number 0 names the content itself.
uint32_t avi_edit_GetAccessPath(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                const avi_ContentPosition* position, uint32_t memberNumber, uint8_t checkFlag,
                                avi_NameRecord* name, uint32_t* duration, uint64_t* length, uint32_t* memberCount,
                                uint32_t* state, avi_ContentFileRecord* file);
// Category 1 or 2; with the check flag the state is 2 until the files are found.
uint32_t avi_edit_GetContentSummary(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                    const avi_ContentPosition* position, uint32_t memberNumber, uint8_t checkFlag,
                                    uint32_t* state, uint64_t* firstTotal, uint64_t* secondTotal);

// The file access caches of the property files; the port's results, not logged.
uint32_t avi_io_FileAccCacheNew(uint32_t cacheSize, uint32_t bufferCount, CS_AviLog* log, FileAccCache** cache);
uint32_t avi_io_FileAccCacheInit(FileAccCache* cache, FileAccCacheParam* layout);
uint32_t avi_io_FileAccCacheDelete(FileAccCache* cache);
// The same under the owner's library lock, so that the cache lives in the owner's memory.
uint32_t avi_cache_New(CS_AviAcsr* lib, uint32_t cacheSize, uint32_t bufferCount, CS_AviLog* log,
                       FileAccCache** cache);
uint32_t avi_cache_Init(CS_AviAcsr* lib, FileAccCache* cache, FileAccCacheParam* layout);
uint32_t avi_cache_Delete(CS_AviAcsr* lib, FileAccCache* cache);
void avi_lib_ResetManagedMemory(CS_AviAcsr* owner, uint32_t size, void* table, uint32_t count);

// ---- the editor's query frame and its query families -----------------------------------
// Every query takes the editor first and answers a handle-layer code (4102 refused by the
// state gate, 4105 no editor, 4114, 4119, 4121, 4127, 4104) or an SDK code passed on. Not
// built yet: each answers the SDK's internal failure and leaves its outputs as they were.
// Categories are 0 DCF, 1 M2PS, 2 AVCHD, 3 LMODE, 4 MP4-MPEG4, 5 MP4-AVC; list kind 0 is
// the date list, 1 the play-list list.

// The query-info record: content counts of AVCHD, M2PS, DCF, MP4-MPEG4, MP4-AVC, LMODE;
// date counts in the same order; play-list content counts of AVCHD and M2PS; play-list
// counts of AVCHD and M2PS; the entry cache's two whole-index words.
struct avi_QueryInfo {
    uint32_t words[18];
};
static_assert(sizeof(avi_QueryInfo) == 72);
// A lane of the cross-category queries: category index first; the date number (or a
// date-folder limit) as the fifth word and a content limit as the sixth.
struct avi_LaneRecord {
    uint32_t words[6];
};
// One content of a cross-category merge.
struct avi_MergeRecord {
    qmf_AviEntryId content;
    uint32_t category;
    uint32_t nameBufferLength;  // set by the caller
    char* nameBuffer;           // set by the caller
    avi_DateTime localCreation;
    uint32_t localCreationSeconds;
    uint32_t dateNumber;     // from 1
    uint32_t contentNumber;  // within the date, from 1
};
// The merge under way, kept in the editor from its begin to its end: per lane the category,
// its current date folder and content, and the iterators over the category folder's date
// folders and the current date folder's contents.
struct avi_MergeLane {
    uint32_t category;
    qmf_AviEntryId categoryFolder;  // 0: the category is empty
    uint32_t dateCount;
    uint32_t dateIndex;  // from 0
    qmf_AviEntryId dateFolder;
    uint32_t contentCount;
    uint32_t contentIndex;  // from 0
    qmf_AviEntryId content;
    uint32_t creationTime;  // UTC seconds
    uint8_t active;
    avi_ListIterator dates;
    avi_ListIterator contents;
};
constexpr uint32_t AVI_MERGE_LANES = 6;
// The first merge candidate the editor's merge points keep: none while entry[0] is 0.
struct avi_MergeCandidate {
    uint32_t entry[2];
    uint32_t value;
};
struct avi_MergeCursor {
    uint32_t batchSize;
    uint32_t totalLimit;
    uint32_t produced;
    avi_MergeRecord* output;
    uint32_t laneCount;
    avi_MergeLane lanes[AVI_MERGE_LANES];
};
// A profile record: 24 words; the word at byte 20 is the video profile and level.
struct avi_ProfileRecord {
    uint32_t words[24];
};
static_assert(sizeof(avi_ProfileRecord) == 96);
constexpr uint32_t AVI_PROFILE_LEVEL_WORD = 5;
// The words of the two parts' sizes and tags, the video codec, the picture's visual size and
// pixel aspect ratio, and the audio part's flags.
constexpr uint32_t AVI_PROFILE_VIDEO_SIZE_WORD = 0;
constexpr uint32_t AVI_PROFILE_VIDEO_TAG_WORD = 1;
constexpr uint32_t AVI_PROFILE_CODEC_WORD = 4;
constexpr uint32_t AVI_PROFILE_VISUAL_SIZE_WORD = 11;
constexpr uint32_t AVI_PROFILE_PIXEL_ASPECT_WORD = 12;
constexpr uint32_t AVI_PROFILE_AUDIO_SIZE_WORD = 13;
constexpr uint32_t AVI_PROFILE_AUDIO_TAG_WORD = 14;
constexpr uint32_t AVI_PROFILE_VIDEO_TAG = 0x56505246;  // "VPRF"
constexpr uint32_t AVI_PROFILE_AUDIO_TAG = 0x41505246;  // "APRF"
// Records whose layouts the query families give with their modules.
struct avi_GroupRecord;
struct avi_CollectionRecord;
struct avi_Item5Record;
struct avi_M2psAttributeRecord;
struct avi_DcfAttributeRecord;
// A content entry's attributes: its category (0 DCF, 1 M2PS, 2 AVCHD, 3 LMODE, 4 MP4-MPEG4,
// 5 MP4-AVC, 7 another folder), its local creation and modification times, its file's two
// time stamps (time zone 0) and its 64-bit size; 56 bytes.
struct avi_EntryAttributeRecord {
    uint32_t category;
    avi_DateTime created;
    avi_DateTime modified;
    avi_DateTime stampA;
    avi_DateTime stampB;
    uint64_t size;
};
// The attribute records of one content. The profile words: whether the profile is known
// (the aspect byte a caller tests), the picture's width and height, and its aspect (0 4:3,
// 1 16:9, 3 not known); the time-base words: whether the profile has a frame duration, and
// that duration.
struct avi_M2psAttributeRecord {
    avi_DateTime created;  // local, with the entry's offset
    avi_DateTime modified;
    avi_DateTime stampA;  // the file's two time stamps, time zone 0
    avi_DateTime stampB;
    uint64_t size;
    uint32_t duration;  // milliseconds
    uint32_t profileWords[4];
    uint32_t timeBaseWords[2];
    uint8_t videoPresent;
    uint8_t scanFlag;
    uint32_t videoFlagKind;
};
static_assert(offsetof(avi_M2psAttributeRecord, profileWords) == 52);
struct avi_DcfAttributeRecord {
    avi_DateTime created;
    avi_DateTime modified;
    avi_DateTime stampA;
    avi_DateTime stampB;
    uint64_t size;
    uint32_t profileWords[4];
    uint64_t sizeOnMedium;  // from the file check
};
static_assert(offsetof(avi_DcfAttributeRecord, profileWords) == 48);
// What the play-thumbnail query reads of a content besides its name. The stream values:
// audio type, channel code, picture flag, second flag, scan code, frame-rate code, bit-rate
// found flag, bit-rate code, bit rate (the play-list categories' profile attributes, else
// 8, 0, 0, 0, 2, 6, 0, 0, 0), then the four profile words.
constexpr uint32_t AVI_PLAY_STREAM_VALUES = 13;
struct avi_AvchdAttributeRecord {
    uint32_t markNumber;  // an AVCHD clip's, else 0
    uint64_t size;
    avi_DateTime created;
    avi_DateTime modified;
    avi_DateTime stampA;
    avi_DateTime stampB;
    uint8_t filterMatch;
    uint32_t thumbnailWidth;  // the medium set's
    uint32_t thumbnailHeight;
    uint32_t stream[AVI_PLAY_STREAM_VALUES];
    uint32_t protection;  // the file's read-only flag
    uint32_t duration;    // milliseconds, for the play-list categories
    uint32_t fileKind;    // 0 one file, 1 a content of member files, 2 an AVCHD clip
    uint8_t hasThumbnail;
    uint8_t thumbnailInIndex;
    uint32_t consistency;  // 0 consistent, 1 inconsistent, 2 absent; an AVCHD clip 0
};
// A content's head: its local creation and modification date-times, with the entry's zone.
struct avi_ContentHead {
    avi_DateTime created;
    avi_DateTime modified;
};
// What a content's profile holds of the parts a mask asks for (bit 0x1000 the video profile,
// 0x2000 the audio profile): whether it holds any, their stored bytes with the 4-byte length
// word before them (also as 4 bytes, most significant first), and the parts it holds (their
// mask bits).
constexpr uint32_t AVI_STREAM_VIDEO = 0x1000;
constexpr uint32_t AVI_STREAM_AUDIO = 0x2000;
struct avi_StreamSummary {
    uint8_t present;
    uint32_t length;
    uint8_t lengthBytes[4];
    uint32_t parts;
};

// The editor's members the queries read; the editor object is the agents' and files', and
// until it is built each getter answers none (so every cached count is 0).
CS_AviAcsr* avi_edit_GetOwner(avi_AVIndexEditor* editor);
CS_AviLog* avi_edit_GetLog(avi_AVIndexEditor* editor);
avi_EntryCache* avi_edit_GetEntryCache(avi_AVIndexEditor* editor);
class CS_AviSetDef;
CS_AviSetDef* avi_edit_GetSetDef(avi_AVIndexEditor* editor);

// Each query: no editor 4105; a trace record; its outputs cleared; the state gate (4102);
// its arguments (4119); the property file opened; then its own work.
uint32_t avi_edit_GetQueryInfo(avi_AVIndexEditor* editor, avi_QueryInfo* record);                      // 153
uint32_t avi_edit_GetCategoryContentCount(avi_AVIndexEditor* editor, uint32_t category, uint32_t* count);  // 154
uint32_t avi_edit_GetContentCount(avi_AVIndexEditor* editor, uint32_t category, uint32_t* count);          // 238
uint32_t avi_edit_GetContentEntryId(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                    const avi_ContentPosition* position, qmf_AviEntryId* entry);  // 166
uint32_t avi_edit_HasMemberFiles(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                 const avi_ContentPosition* position, uint8_t* flag, uint32_t* count);  // 171
uint32_t avi_edit_GetCategoryContentTotal(avi_AVIndexEditor* editor, uint32_t category, uint32_t* total);  // 183
uint32_t avi_edit_IsForeignOwner(avi_AVIndexEditor* editor, uint8_t* flag);                                // 209
uint32_t avi_edit_GetLastMovieFileInfo(avi_AVIndexEditor* editor, char name[16], avi_DateTime* dateTime);  // 233
// The owner, not the editor: no state gate.
uint32_t avi_edit_CheckFileExists(CS_AviAcsr* owner, const char* path, uint8_t* exists, avi_DateTime* dateTimeA,
                                  avi_DateTime* dateTimeB, uint64_t* size);  // 182

// Cross-category merge (the editor stays in state 16 from Begin to End).
uint32_t avi_edit_BeginMergedContents(avi_AVIndexEditor* editor, uint32_t batchSize, uint32_t totalLimit,
                                      const uint32_t* categories, const avi_ContentPosition* startPositions,
                                      uint32_t laneCount, avi_MergeRecord* output);  // 240
// Up to the batch size of records from the output array's start, oldest first (creation
// time, then content id; ties to the lower lane); the merge's records stop at its total
// limit. More than six lanes: 4119.
uint32_t avi_edit_GetNextMergedContents(avi_AVIndexEditor* editor, uint32_t* count);  // 241
// Admitted in every state but the broken one: the editor idle again.
uint32_t avi_edit_GetDateContentsAcrossCategories(avi_AVIndexEditor* editor, const avi_Date* day,
                                                  const avi_LaneRecord* lanes, uint32_t laneCount,
                                                  const uint32_t* formats, uint32_t formatCount, uint32_t skip,
                                                  uint32_t maximum, uint8_t visibleOnly, uint32_t* count,
                                                  qmf_AviEntryId* ids);  // 223
uint32_t avi_edit_GetDateListAcrossCategories(avi_AVIndexEditor* editor, const avi_LaneRecord* lanes,
                                              uint32_t laneCount, const uint32_t* formats, uint32_t formatCount,
                                              const avi_Date* from, const avi_Date* to, uint32_t maximum,
                                              uint8_t visibleOnly, uint32_t* count, avi_Date* dates);  // 222
uint32_t avi_edit_GetMergedFolderContents(avi_AVIndexEditor* editor, uint32_t folderCount, const uint32_t* groupCodes,
                                          const qmf_AviEntryId* collectionFolders, const avi_LaneRecord* types,
                                          uint32_t typeCount, uint8_t withDate, const uint32_t* formats,
                                          uint32_t formatCount, uint32_t skip, uint32_t maximum, uint8_t visibleOnly,
                                          qmf_AviEntryId* ids, uint32_t* count, uint8_t* stopped);  // 231
uint32_t avi_edit_GetMergedFolderContentCount(avi_AVIndexEditor* editor, uint32_t folderCount,
                                              const uint32_t* groupCodes, const qmf_AviEntryId* collectionFolders,
                                              const avi_LaneRecord* types, uint32_t typeCount, uint32_t* total);  // 230
uint32_t avi_edit_GetNewestFolderContent(avi_AVIndexEditor* editor, uint32_t folderCount, const uint32_t* groupCodes,
                                         const qmf_AviEntryId* collectionFolders, const avi_LaneRecord* types,
                                         uint32_t typeCount, qmf_AviEntryId* entry);  // 232
uint32_t avi_edit_GetDateFolderTimes(avi_AVIndexEditor* editor, const avi_Date* day, avi_DateTime* dateTime);  // 252

// Folders, groups and marks.
// A folder's item 5: its 15-bit value (0 when the item is absent or its flag is 1) and flag.
struct avi_Item5Record {
    uint16_t value;
    uint8_t flag;
};
// A collection folder that holds a content: the group code of its typed list (0-8; 10 when
// it is in none), whether the entry cache's table of that list holds it and its place there
// from 1 (0 when not), and the folder.
struct avi_CollectionRecord {
    uint32_t groupCode;
    uint32_t inTable;
    uint32_t place;
    qmf_AviEntryId folder;
};
// A group a content belongs to: its byte list's values (at most seven kept) and how many are
// kept, its kind (0 to 3 the cached group slots, else 5), its sub-kind (read for kind 5 only)
// and its id.
struct avi_GroupRecord {
    uint32_t values[7];
    uint32_t valueCount;
    uint32_t kind;
    uint32_t subKind;
    qmf_AviEntryId group;
};
static_assert(sizeof(avi_GroupRecord) == 44);
uint32_t avi_edit_GetGroupMemberCount(avi_AVIndexEditor* editor, uint32_t kind, uint32_t* count);  // 237
uint32_t avi_edit_GetContentGroups(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t start, uint32_t count,
                                   avi_GroupRecord* groups);  // 236
uint32_t avi_edit_GetDateFolderItem5(avi_AVIndexEditor* editor, uint32_t category, const avi_Date* day,
                                     avi_Item5Record* record);  // 234
uint32_t avi_edit_GetCollectionFolderItem5(avi_AVIndexEditor* editor, uint32_t groupCode, qmf_AviEntryId folder,
                                           avi_Item5Record* record);  // 225
uint32_t avi_edit_GetCollectionFolderTime(avi_AVIndexEditor* editor, uint32_t groupCode, qmf_AviEntryId folder,
                                          avi_DateTime* dateTime);  // 224
uint32_t avi_edit_GetContentCollectionCount(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t* count);  // 228
uint32_t avi_edit_GetContentCollections(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t start,
                                        uint32_t count, avi_CollectionRecord* collections);  // 229
// The collection folders under the group folder of the code from the s-th on, each with its
// place; with a filter only those holding a content that passes it.
uint32_t avi_edit_GetGroupCollections(avi_AVIndexEditor* editor, uint32_t groupCode, const uint32_t* formats,
                                      uint32_t formatCount, uint32_t skip, uint32_t maximum, uint8_t visibleOnly,
                                      uint32_t* delivered, qmf_AviEntryId* folders, uint32_t* places);  // 227
uint32_t avi_edit_GetFolderTagRecord(avi_AVIndexEditor* editor, uint32_t groupCode, qmf_AviEntryId folder,
                                     uint32_t bufferLength, uint32_t* codeClass, uint8_t* flag, uint32_t* bodyLength,
                                     uint8_t* body);  // 226
uint32_t avi_edit_GetPlayListRefCount(avi_AVIndexEditor* editor, uint32_t category, const avi_ContentPosition* position,
                                      uint32_t playList, uint32_t* count);  // 210
uint32_t avi_edit_GetMplsPosition(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                  uint32_t* markNumber, uint32_t* mplsNumber, uint32_t* markCount);  // 220
uint32_t avi_edit_GetMarkPosition(avi_AVIndexEditor* editor, uint32_t globalMark, avi_ContentPosition* position,
                                  uint32_t* duration);  // 178
uint32_t avi_edit_GetContentPairs(avi_AVIndexEditor* editor, const avi_ContentPosition* position, uint32_t member,
                                  uint8_t* firstFlag, uint32_t* firstLevel, uint8_t* secondFlag,
                                  uint32_t* secondLevel);  // 211

// The contents of one date d from its content s on (DCF for the first four).
uint32_t avi_edit_GetDateAccessPaths(avi_AVIndexEditor* editor, uint32_t d, uint32_t s, uint32_t count,
                                     uint16_t pathLength, char** paths, uint32_t* delivered, uint32_t* runLength,
                                     uint32_t* contentCount);  // 202
uint32_t avi_edit_GetDateFileSizes(avi_AVIndexEditor* editor, uint32_t d, uint32_t s, uint32_t count, uint32_t* sizes,
                                   uint32_t* delivered, uint32_t* runLength, uint32_t* contentCount);  // 201
uint32_t avi_edit_GetDateFileStatesAndPaths(avi_AVIndexEditor* editor, uint32_t d, uint32_t s, uint32_t count,
                                            uint16_t pathLength, char** paths, uint32_t* states, uint32_t* delivered,
                                            uint32_t* contentCount);  // 200
uint32_t avi_edit_GetDateFileSizesAndStates(avi_AVIndexEditor* editor, uint32_t d, uint32_t s, uint32_t count,
                                            uint32_t* sizes, uint32_t* states, uint32_t* delivered,
                                            uint32_t* contentCount);  // 199
uint32_t avi_edit_GetDateContentList(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind, uint32_t d,
                                     uint32_t maximum, qmf_AviEntryId* ids, uint32_t* delivered,
                                     uint32_t* total);  // 170
uint32_t avi_edit_GetDateDurationTime(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind, uint32_t d,
                                      uint32_t s, uint32_t count, uint32_t* duration, uint32_t* processed);  // 158
uint32_t avi_edit_GetDateFirstCreationTime(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                           uint32_t d, avi_DateTime* dateTime);  // 157

// Content attributes and access paths.
uint32_t avi_edit_GetPrevAccessPath(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                    const avi_ContentPosition* position, uint32_t member, uint8_t checkFlag,
                                    uint8_t* found, avi_NameRecord* name, avi_ContentPosition* newPosition,
                                    uint32_t* newMember, uint32_t* memberCount, uint32_t* duration, uint32_t* state,
                                    avi_ContentFileRecord* file);  // 174
uint32_t avi_edit_GetNextAccessPath(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                    const avi_ContentPosition* position, uint32_t member, uint8_t checkFlag,
                                    uint8_t* found, avi_NameRecord* name, avi_ContentPosition* newPosition,
                                    uint32_t* newMember, uint32_t* memberCount, uint32_t* duration, uint32_t* state,
                                    avi_ContentFileRecord* file);  // 173
uint32_t avi_edit_GetContentFileAttribute(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                          const avi_ContentPosition* position, uint32_t member, avi_NameRecord* name,
                                          avi_DateTime* stampA, avi_DateTime* stampB, uint64_t* size);  // 181
uint32_t avi_edit_GetM2psContentAttribute(avi_AVIndexEditor* editor, uint32_t listKind,
                                          const avi_ContentPosition* position, uint8_t checkFlag, avi_NameRecord* name,
                                          avi_M2psAttributeRecord* attribute, uint8_t* hasMembers,
                                          uint32_t* memberCount, uint32_t* state, uint8_t* readOnly);  // 160
uint32_t avi_edit_GetM2psAttributeList(avi_AVIndexEditor* editor, uint32_t listKind,
                                       const avi_ContentPosition* position, uint32_t startMember, uint32_t maximum,
                                       avi_NameRecord* names, avi_M2psAttributeRecord* attributes,
                                       uint32_t* delivered, uint32_t* memberCount);  // 162
uint32_t avi_edit_GetM2psAttribute(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint8_t* hasMembers,
                                   uint32_t* memberCount, avi_NameRecord* name,
                                   avi_M2psAttributeRecord* attribute);  // 192
uint32_t avi_edit_GetDcfContentAttribute(avi_AVIndexEditor* editor, uint32_t listKind,
                                         const avi_ContentPosition* position, uint8_t checkFlag, avi_NameRecord* name,
                                         avi_DcfAttributeRecord* attribute, uint32_t* state,
                                         uint8_t* readOnly);  // 161, 193
uint32_t avi_edit_GetEntryAttribute(avi_AVIndexEditor* editor, qmf_AviEntryId content, avi_NameRecord* name,
                                    avi_EntryAttributeRecord* attribute);  // 221
uint32_t avi_edit_GetAvchdContentAttribute(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                           const avi_ContentPosition* position, const char* nameFilter,
                                           uint8_t* found, avi_NameRecord* name,
                                           avi_AvchdAttributeRecord* attribute);  // 212
// A still's (category 0) head, its profile record as the index keeps it (cleared without a
// profile) and the summary of its profile's video and audio parts.
uint32_t avi_edit_GetContentProfileInfo(avi_AVIndexEditor* editor, uint32_t listKind,
                                        const avi_ContentPosition* position, avi_ContentHead* head,
                                        avi_ProfileRecord* profile, avi_StreamSummary* streams);  // 98
// The file's records (its first sub-entry's marks, 32 bytes each as avi_MarkRecord) from
// start (from 1) on, at most count of them; the buffer's count records cleared first and
// none written past those delivered.
static_assert(sizeof(avi_MarkRecord) == 32);
uint32_t avi_edit_GetContentFileRecords(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                        const avi_ContentPosition* position, uint32_t member, uint32_t start,
                                        uint32_t count, avi_MarkRecord* files, uint32_t* delivered,
                                        uint32_t* total);  // 215
// A file's totals as its first sub-entry's table D keeps them (all 0 and available 0
// without one): its record count, its 16-bit value and the stamp it was written for.
uint32_t avi_edit_GetFileTotals(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* firstTotal,
                                uint16_t* secondTotal, uint32_t* stamp, uint8_t* available);
// count of a file's records from start (from 1) on.
uint32_t avi_edit_FillFileRecords(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t start, uint32_t count,
                                  avi_MarkRecord* records);
// The parts of a content's profile record the mask asks for (AVI_STREAM_VIDEO,
// AVI_STREAM_AUDIO), each held when its tag and a size within the record are there: present
// when any is, their sizes summed, their flag words (video, audio) and their bits; all 0
// for a content without a profile.
uint32_t avi_edit_GetStreamSummary(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t mask, uint8_t* present,
                                   uint32_t* value, uint32_t twoWords[2], uint32_t* furtherWord);

// Walks and searches over the content lists (a failed walk leaves the editor in state 10).
uint32_t avi_edit_GetPrevContent(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                 const avi_ContentPosition* position, uint32_t member, uint32_t steps,
                                 uint16_t pathLength, uint8_t* found, char* path, avi_ContentPosition* newPosition,
                                 uint32_t* newMember, uint32_t* memberCount, uint32_t* duration,
                                 avi_ContentFileRecord* file);  // 219
uint32_t avi_edit_GetNextContent(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                 const avi_ContentPosition* position, uint32_t member, uint32_t steps,
                                 uint16_t pathLength, uint8_t* found, char* path, avi_ContentPosition* newPosition,
                                 uint32_t* newMember, uint32_t* memberCount, uint32_t* duration,
                                 avi_ContentFileRecord* file);  // 218
uint32_t avi_edit_GetPrevAvchdContent(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                      uint32_t steps, uint8_t* found, uint32_t* markNumber,
                                      avi_ContentPosition* newPosition, uint32_t* duration);  // 217
uint32_t avi_edit_GetNextAvchdContent(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                      uint32_t steps, uint8_t* found, uint32_t* markNumber,
                                      avi_ContentPosition* newPosition, uint32_t* duration);  // 216
uint32_t avi_edit_GetContentAtOffset(avi_AVIndexEditor* editor, uint32_t category, const avi_ContentPosition* start,
                                     uint32_t offset, qmf_AviEntryId* entry, avi_ContentPosition* position,
                                     avi_DateTime* dateTime);  // 254
uint32_t avi_edit_FindPrevUnlistedContent(avi_AVIndexEditor* editor, uint32_t category,
                                          const avi_ContentPosition* position, uint32_t idCount,
                                          const qmf_AviEntryId* ids, qmf_AviEntryId* entry,
                                          avi_DateTime* dateTime);  // 256
uint32_t avi_edit_GetLastContent(avi_AVIndexEditor* editor, uint32_t category, uint8_t* found, qmf_AviEntryId* entry,
                                 avi_ContentPosition* position, uint32_t* memberCount,
                                 avi_DateTime* dateTime);  // 253
uint32_t avi_edit_FindContentByName(avi_AVIndexEditor* editor, const avi_NameRecord* name, const uint32_t size[2],
                                    const avi_DateTime* stamp, uint32_t maximumSteps, uint8_t* found,
                                    avi_ContentPosition* position);  // 205, 208
uint32_t avi_edit_FindM2psContentByName(avi_AVIndexEditor* editor, const avi_NameRecord* name, uint32_t duration,
                                        const avi_DateTime* creation, const uint32_t size[2],
                                        const avi_DateTime* stamp, uint32_t maximumSteps, uint8_t* found,
                                        avi_ContentPosition* position, uint32_t* memberCount);  // 204
uint32_t avi_edit_FindAvchdContentByReference(avi_AVIndexEditor* editor, uint32_t mplsNumber, uint32_t markPlace,
                                              uint32_t duration, const avi_DateTime* dateTime, uint32_t maximumSteps,
                                              uint8_t* found, avi_ContentPosition* position);  // 203, 206, 189
uint32_t avi_edit_CheckM2psContents(avi_AVIndexEditor* editor, uint32_t category, uint32_t* state);  // 391

// ---- the editor's state gate and small members --------------------------------------------

// Plain store, no check; the editor back.
avi_AVIndexEditor* avi_edit_SetState(avi_AVIndexEditor* editor, uint32_t state);
// 1 when the 24 words are equal, the video profile-and-level word not compared.
uint32_t avi_edit_IsSameProfile(const avi_ProfileRecord* a, const avi_ProfileRecord* b);
// 0 (4:3), 1 (16:9) or 3 (not known) from the codec's four-character code, the visual
// size (width high 16 bits, height low 16 bits) and the pixel aspect ratio (h high 16
// bits, v low 16 bits).
constexpr uint32_t AVI_ASPECT_4_3 = 0;
constexpr uint32_t AVI_ASPECT_16_9 = 1;
constexpr uint32_t AVI_ASPECT_UNKNOWN = 3;
void avi_edit_JudgeAspectRatio(uint32_t codecType, uint32_t visualSize, uint32_t pixelAspectRatio, uint32_t* kind);
// The profile information's kinds.
void avi_edit_ConvVideoFlagKind(uint32_t flags, uint32_t* kind);
void avi_edit_ConvBitRateKind(uint32_t streamKind, uint32_t bitRate, uint8_t* valid, uint32_t* index);
void avi_edit_ConvChannelKind(uint32_t channels, uint32_t* kind);
void avi_edit_ConvAudioCodecKind(uint32_t codec, uint32_t* kind);
void avi_edit_ConvFrameRateKind(uint32_t frameRate16_16, uint32_t* kind);
// Range tests, 1 or 0; the category check answers 4119 for 6 and above.
uint32_t avi_edit_IsKindUpTo3(uint32_t kind);
uint32_t avi_edit_IsKindOne(uint32_t kind);
uint32_t avi_edit_IsKindUpTo1(uint32_t kind);
uint32_t avi_edit_IsKindTwo(uint32_t kind);
uint32_t avi_edit_IsPlayListKind(uint32_t kind);
uint32_t avi_edit_IsPlayListType(uint32_t kind);
uint32_t avi_edit_CheckKindUpTo5(avi_AVIndexEditor* editor, uint32_t kind);
// In-place sorts of {32-bit, 32-bit} pairs between two inclusive indexes, keys unsigned:
// selector 0 the first word, 1 the second.
struct avi_Pair {
    uint32_t first;
    uint32_t second;
};
void avi_edit_SortPairs(uint8_t descending, uint32_t selector, avi_Pair* pairs, int32_t firstIndex, int32_t lastIndex);
void avi_edit_SortPairsByTwoKeys(uint8_t descending, uint32_t count, avi_Pair* pairs);
// API form and library form of the typed records (layouts with the module that builds them).
// The typed record of a play-list body's mark as the API passes it: present 0 or 1, the
// type (1 to 15) and its detail (the format code for types 12 to 15, the four flags of
// types 1 to 8 and 12 to 15, three bytes, and for types 14 and 15 a sub-type and three
// bytes more); the library form is qmf_AviPlayListMark.
struct avi_PlayListTypeRecord {
    uint8_t present;
    uint32_t type;
    uint32_t format;
    uint32_t flags[4];
    uint8_t bytes[3];
    uint8_t subType;
    uint8_t moreBytes[3];
};
uint32_t avi_edit_ToLibTypeRecord(avi_AVIndexEditor* editor, const void* apiRecord, void* libraryRecord);   // 398
uint32_t avi_edit_FromLibTypeRecord(avi_AVIndexEditor* editor, const void* libraryRecord, void* apiRecord);
// The span record of a content linked into a play-list body as the API passes it: present
// (0: nothing else is read or written), the content's kind (0, 1 or 2), a value, a pair, the
// range in 90 kHz ticks (the low 40 bits kept), a second pair, two further words and, when
// sizeRequest is not 0, the content profile's visual size and pixel aspect ratio, which the
// editor's link fills (0 and 0 without a profile). The library's form is the description
// the link appends (qmf_AviPlayListDescription: kind, value and words in its item, the pairs
// swapped, the range as 5-byte numbers); its detail read back (qmf_AviPlayListItemDetail)
// is not present unless the sub-item names the item's entry.
struct avi_PlayListSpanRecord {
    uint8_t present;
    uint32_t kind;
    uint32_t value;
    uint32_t pairA[2];
    uint64_t start;
    uint64_t end;
    uint32_t pairB[2];
    uint32_t extra[2];
    uint32_t sizeRequest;
    uint32_t visualSize;        // width high 16 bits, height low 16 bits
    uint32_t pixelAspectRatio;  // h high 16 bits, v low 16 bits
};
// Span kinds: API 0, 1, 2 and the library's 1, 3, 2; any other API kind 0, any other
// library kind 7.
uint32_t avi_edit_ToLibSpanKind(uint32_t apiKind);
uint32_t avi_edit_FromLibSpanKind(uint32_t libraryKind);
uint32_t avi_edit_ToLibSpanRecord(avi_AVIndexEditor* editor, const void* apiRecord, void* libraryRecord);
uint32_t avi_edit_FromLibSpanRecord(avi_AVIndexEditor* editor, const void* libraryRecord, void* apiRecord);  // 286
// The named record of a play-list body's state as the API passes it: an id, present (0 or
// 1), two bytes and a word, a 16-byte name, the type (1 to 4) and kind (1 or 2), two words
// and three local date-times. The library's form is the body's state record
// (qmf_AviPlayListStateRecord): the id, present, bytes and word in the header's values and
// the name its 16 bytes; type, kind, the two words swapped and each date-time as UTC
// seconds followed by its own zone in the info part. The first date is the edit's: the
// caller's seconds and zone take its place. Read back, the dates are local in their zones
// (the editor's default for the default zone) and present is at most 2.
struct avi_PlayListNamedRecord {
    uint32_t id;
    uint8_t present;
    uint8_t bytes[2];
    uint16_t word;
    char name[16];
    uint32_t type;
    uint32_t kind;
    uint32_t words[2];
    avi_DateTime dates[3];
};
// Types API 1 2 3 4 and the library's 1 4 3 2 (any other API type 0, any other library
// type 5); kinds API 1 2 and the library's 2 1 (any other 0; library 0 back to 0, any other
// 3).
uint32_t avi_edit_ToLibNamedType(uint32_t apiType);
uint32_t avi_edit_FromLibNamedType(uint32_t libraryType);
uint32_t avi_edit_ToLibNamedKind(uint32_t apiKind);
uint32_t avi_edit_FromLibNamedKind(uint32_t libraryKind);
uint32_t avi_edit_ToLibNamedRecord(avi_AVIndexEditor* editor, uint32_t seconds, int16_t zone, const void* apiRecord,
                                   void* libraryRecord);  // 397
uint32_t avi_edit_FromLibNamedRecord(avi_AVIndexEditor* editor, const void* libraryRecord, void* apiRecord);
// The type codes: API 1..15 and the library's codes; 4119 for an unknown API type.
uint32_t avi_edit_ToLibTypeCode(uint32_t apiType, uint32_t* libraryType);
uint32_t avi_edit_FromLibTypeCode(uint32_t libraryType);  // 0, 1..15, else 16
// Four flags, each 0 or 1 (else 4119), inverted; the reverse gives 0 for a library 1.
uint32_t avi_edit_ToLibFlagSet(const uint32_t api[4], uint32_t library[4]);
void avi_edit_FromLibFlagSet(const uint32_t library[4], uint32_t api[4]);
// Format codes: API 1..22 (else 4119); the reverse also maps 0x5C0000 to 0, any other to 23.
uint32_t avi_edit_ToLibFormatCode(uint32_t apiFormat, uint32_t* libraryFormat);
uint32_t avi_edit_FromLibFormatCode(uint32_t libraryFormat);
// Sub-types 0..2 (else 4119); the reverse gives 0 for any other.
uint32_t avi_edit_ToLibSubType(uint32_t apiSubType, uint8_t* librarySubType);
uint32_t avi_edit_FromLibSubType(uint8_t librarySubType);
// The merge and search walks' members. A position: its date-time value (one unsigned
// 64-bit number, high word first), a count of the editor's units and an offset in
// position units; its value is count × the editor's unit length + offset.
struct avi_MergePosition {
    uint32_t timeHigh;
    uint32_t timeLow;
    uint32_t unitCount;
    uint32_t unitOffset;
};
uint32_t avi_edit_GetPositionValue(avi_AVIndexEditor* editor, const void* position, uint32_t* high, uint32_t* low);
// a after b: a later date-time, or at the same date-time a later value (by a whole unit
// length when a's offset exceeds it); false whenever either position lacks a count or offset
uint32_t avi_edit_IsPositionAfter(avi_AVIndexEditor* editor, const void* a, const void* b, uint8_t* after);
// The items from B to A ({group, item}, both from 1) over the groups of a category's date
// list (AVCHD's groups count their play-list entries, the others' their contents), added to
// the total: B {0, 0} clears it, B in a later group clears it only from its first item
// (4114 otherwise).
uint32_t avi_edit_CountItemsBetween(avi_AVIndexEditor* editor, uint32_t listKind, uint32_t value,
                                    const avi_ContentPosition* a, const avi_ContentPosition* b, uint32_t* total);
// The merge point between A and B: A later gives the first candidate cached (else the one
// given); the same entry at the same place gives the candidate given with the flag set
// (exact), without it the entry's own id {date folder, content} with the candidate's value;
// otherwise none, the candidate cached while the cache is empty and A lies after B.
uint32_t avi_edit_DecideMergePoint(avi_AVIndexEditor* editor, uint8_t flag, const uint32_t candidate[2],
                                   uint32_t candidateValue, qmf_AviEntryId entryA, const void* positionA,
                                   qmf_AviEntryId entryB, const void* positionB, uint8_t* found, uint32_t entry[2],
                                   uint32_t* value, uint8_t* exact);
// The content id (two words), creation time and duration after the record's first word.
uint32_t avi_edit_ReadEntryTriple(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t record[5]);
// True when the block's word at 2 is 0x0100, at 22 0x0B02, its 32-bit word at 24 the kind
// and its 4 bytes at 32 the key.
bool avi_edit_MatchMakerTag(uint32_t kind, const uint8_t key[4], const uint8_t* block);

// ---- the repairer --------------------------------------------------------------------------

// The engine that opens, checks, repairs and rebuilds an index for its accessor. Its
// creations leave no object behind when they fail (*out null); its repair operations not
// built yet give the internal failure, their getters none, their tests 0.
struct avi_AVIndexRepairer;
class CS_AviFileState;
class CS_AviSetDef;
struct avi_GpsRecord;
struct avi_LibGpsRecord;
struct avi_ContentTimes;
uint32_t avi_NewAVIndexRepairer(CS_AviAcsr* owner, CS_AviFileState* fileState, CS_AviSetDef* setDef,
                                uint32_t blockAccess, const uint8_t contentSupport[6], const char* prefix,
                                char separator, CS_AviLog* log, avi_AVIndexRepairer** out);
// Repair type 0-4 fixes the starting state and the reconstructor.
uint32_t avi_NewAVIndexRepairerForRescue(CS_AviAcsr* owner, CS_AviFileState* fileState, CS_AviSetDef* setDef,
                                         uint32_t blockAccess, const uint8_t contentSupport[6], const char* prefix,
                                         char separator, CS_AviLog* log, uint32_t repairType,
                                         avi_AVIndexRepairer** out);
uint32_t avi_DeleteAVIndexRepairer(CS_AviAcsr* owner, avi_AVIndexRepairer** repairer);
void avi_repair_Init(avi_AVIndexRepairer* repairer, CS_AviSetDef* setDef, const uint8_t contentSupport[6],
                     const char* prefix, char separator, CS_AviLog* log);
uint32_t avi_repair_PrintStatus(avi_AVIndexRepairer* repairer);
avi_AviFileManager* avi_repair_GetFileManager(avi_AVIndexRepairer* repairer);
qmf_AviIndex* avi_repair_GetAviHandle(avi_AVIndexRepairer* repairer);
qmf_AviIndex** avi_repair_GetAviHandleAddr(avi_AVIndexRepairer* repairer);
void* avi_repair_GetRcstHandle(avi_AVIndexRepairer* repairer);
void** avi_repair_GetRcstHandleAddr(avi_AVIndexRepairer* repairer);
qmf_AviFile* avi_repair_GetOrigPropFileHandle(avi_AVIndexRepairer* repairer);
avi_AVIndexRepairer* avi_repair_SetModificationTime(avi_AVIndexRepairer* repairer, uint32_t time, int16_t zone);
avi_AVIndexRepairer* avi_repair_SetModified(avi_AVIndexRepairer* repairer);
avi_AVIndexRepairer* avi_repair_SetState(avi_AVIndexRepairer* repairer, uint32_t state);
void avi_repair_GetState(const avi_AVIndexRepairer* repairer, uint32_t* state);
// 1 for the values 1 and 2.
uint32_t avi_repair_IsPlayListKind(uint32_t value);
uint32_t avi_repair_IsPlayListType(uint32_t value);
// 0, or 0x1006 when the state refuses the function (for content type 0 DCF, 1 MPEG-2 PS,
// 2 AVCHD).
uint32_t avi_repair_CheckState(avi_AVIndexRepairer* repairer, uint32_t function);
uint32_t avi_repair_CheckStateByKind(avi_AVIndexRepairer* repairer, uint32_t function, uint32_t contentType);
uint32_t avi_repair_OpenIndexByFileState(avi_AVIndexRepairer* repairer, uint32_t reserved);
// Open mode 0-2, source 1 original or 2 backup.
uint32_t avi_repair_OpenIndex(avi_AVIndexRepairer* repairer, uint32_t reserved, uint32_t openMode, uint32_t source);
uint32_t avi_repair_CloseIndex(avi_AVIndexRepairer* repairer);
uint32_t avi_repair_RenewIndex(avi_AVIndexRepairer* repairer);
uint32_t avi_repair_ResetIndexValues(avi_AVIndexRepairer* repairer);
uint32_t avi_repair_LoadIndexStructure(avi_AVIndexRepairer* repairer);
uint32_t avi_repair_UpdateLastDateCache(avi_AVIndexRepairer* repairer, uint32_t slot);
uint32_t avi_repair_CountCategoryContents(uint32_t slot, CS_AviAcsr* owner, avi_EntryCache* cache,
                                          uint32_t idBuffer[1024], uint32_t* total);
uint32_t avi_repair_FlushIndex(avi_AVIndexRepairer* repairer, uint32_t modificationTime);
uint32_t avi_repair_CheckIndexFileGrowth(avi_AVIndexRepairer* repairer, uint32_t* result,
                                         uint32_t* propertyRecords, uint32_t* thumbnailRecords);
uint32_t avi_repair_ExtendIndexFiles(avi_AVIndexRepairer* repairer, uint32_t propertyRecords,
                                     uint32_t thumbnailRecords);
uint32_t avi_repair_CopyFile(avi_AVIndexRepairer* repairer, avi_FileObject* source, avi_FileObject* destination);
uint32_t avi_repair_CompFileWithinRange(avi_AVIndexRepairer* repairer, avi_FileObject* a, avi_FileObject* b,
                                        uint32_t start, uint32_t end, uint32_t* result);
uint32_t avi_repair_ReadPropFileInfo(avi_AVIndexRepairer* repairer, avi_FileObject* file, uint8_t* valid,
                                     uint32_t* baseSize, uint32_t* headerValue, uint32_t* blockSize,
                                     uint32_t* blockCount);
uint32_t avi_repair_ComparePropFiles(avi_AVIndexRepairer* repairer, uint32_t* result);
// The GPS information a registration during repair is given (the caller's form, as the
// accessor passes it on), and the block the reconstructor's registration takes: the
// registrar's ext2 record (qmf_AviRcstExt2, block 202h of the content's extension entry,
// 132 bytes): the identifier at 0, the 40-bit value at 4 (most significant byte first), 3
// and 0xFF at 15 and 16 (the fields of the position record the block keeps: all of them),
// the 16 bytes at 17, the speed, track and direction references at 34, 36 and 38 (16-bit,
// the letter in the high byte), the 16-bit value at 40 and from 44 the position part as
// the 88-byte record the index keeps (avi_lib_ToLibGpsPosition, the common routines'
// encoder). Bytes not named are not written.
struct avi_RepairGpsInfo {
    uint32_t identifier;
    uint64_t value;  // its low 40 bits
    uint8_t text[16];
    uint32_t speedUnit;     // 0 "K", 1 "M", 2 "N"
    uint32_t trackRef;      // 0 "T", 1 "M"
    uint32_t directionRef;  // 0 "T", 1 "M"
    uint16_t value16;
    avi_GpsInfo position;  // status, latitude and longitude with their references, measure mode, values
};
struct avi_LibGpsRecord {
    alignas(qmf_AviRcstExt2) uint8_t bytes[sizeof(qmf_AviRcstExt2)];
};
constexpr uint32_t kAviLibGpsPositionAt = offsetof(qmf_AviRcstExt2, current);
static_assert(sizeof(avi_LibGpsRecord) == 132 && kAviLibGpsPositionAt == 44,
              "the library-form GPS block is the registrar's ext2 record, its position record at 44");
static_assert(sizeof(avi_GpsRecord) == sizeof(qmf_AviExt202Record) && kAviLibGpsPositionAt + 88 == 132,
              "the position part fills the block");
// 0x1017 for no record, a reference out of its letters or a flag of the position part other
// than 0 and 1, which stops the conversion where it arises (later fields stay unwritten;
// the position part is checked whole before any of it is written).
uint32_t avi_repair_ToLibGpsRecord(avi_AVIndexRepairer* repairer, const avi_RepairGpsInfo* gps,
                                   avi_LibGpsRecord* out);  // 93
uint32_t avi_repair_GetPrevEntry(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry, qmf_AviEntryId* previous);
uint32_t avi_repair_GetPrevPlayListEntry(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry,
                                         qmf_AviEntryId* previous);
uint32_t avi_repair_GetPrevContentEntry(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry,
                                        qmf_AviEntryId* previous);
uint32_t avi_repair_GetEntryTimeZone(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry, int16_t* zone);
// A content's id (two words), creation time (local seconds) and duration.
struct avi_RepairContentTimes {
    uint32_t contentIdHigh;
    uint32_t contentIdLow;
    uint32_t creationTime;
    uint32_t duration;
};
uint32_t avi_repair_GetContentTimes(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry,
                                    avi_RepairContentTimes* times);
uint32_t avi_repair_IsLastMovieFileName(avi_AVIndexRepairer* repairer, const uint8_t name[16], uint8_t checkFlag,
                                        uint8_t* result);
uint32_t avi_repair_IsLastMovieContent(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry, const uint8_t name[16],
                                       uint8_t checkFlag, qmf_AviEntryId secondEntry, uint32_t reserved,
                                       uint32_t contentIdSecond, uint32_t contentIdFirst, const avi_DateTime* dateTime,
                                       uint32_t duration, uint8_t* result);
uint32_t avi_repair_IsFirstOfLastDate(CS_AviAcsr* owner, avi_EntryCache* cache, qmf_AviEntryId entry,
                                      uint8_t* result);

// ---- the repair procedure over the reconstructor -------------------------------------------
// Content types 0 DCF, 1 MPEG-2 PS, 2 AVCHD; each step is gated by the repairer's state
// and moves it on; a step that fails ends the procedure (state 0).

// The reconstructor's content kind of a content type: 0 -> 2, 1 -> 1, 2 -> 3, 8 -> 129,
// anything else 0.
void avi_repair_ConvContentType(uint32_t contentType, uint8_t* kind);
uint32_t avi_repair_SetRepairFileState(avi_AVIndexRepairer* repairer, uint32_t contentType,
                                       uint32_t restoreKind);  // 88
uint32_t avi_repair_BeginAviContentLoad(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t* list);  // 79
uint32_t avi_repair_RunAviContentLoad(avi_AVIndexRepairer* repairer, uint32_t maximumCount, uint32_t* position);  // 80
uint32_t avi_repair_EndAviContentLoad(avi_AVIndexRepairer* repairer);                                            // 81
uint32_t avi_repair_BeginRealMplsLoad(avi_AVIndexRepairer* repairer, uint32_t count, void** records);             // 85
uint32_t avi_repair_RunRealMplsLoad(avi_AVIndexRepairer* repairer, uint32_t maximumCount, uint32_t* position);   // 86
uint32_t avi_repair_EndRealMplsLoad(avi_AVIndexRepairer* repairer);                                              // 87
uint32_t avi_repair_BeginRealContentLoad(avi_AVIndexRepairer* repairer, uint32_t contentType);                   // 82
uint32_t avi_repair_RunRealContentLoad(avi_AVIndexRepairer* repairer, uint32_t argument, uint32_t* count);       // 83
uint32_t avi_repair_EndRealContentLoad(avi_AVIndexRepairer* repairer);                                           // 84
uint32_t avi_repair_BeginAviAvcHdCompare(avi_AVIndexRepairer* repairer, uint32_t* count);                        // 27
uint32_t avi_repair_RunAviAvcHdCompare(avi_AVIndexRepairer* repairer, uint32_t value, uint32_t* position);       // 28
uint32_t avi_repair_EndAviAvcHdCompare(avi_AVIndexRepairer* repairer);                                           // 29
uint32_t avi_repair_BeginRealAvcHdCompare(avi_AVIndexRepairer* repairer, uint32_t* count);                       // 30
uint32_t avi_repair_RunRealAvcHdCompare(avi_AVIndexRepairer* repairer, const void* file,
                                        const avi_DateTime* creation, const avi_DateTime* modification,
                                        uint32_t value, const void* profileInformation);  // 31
uint32_t avi_repair_EndRealAvcHdCompare(avi_AVIndexRepairer* repairer);                                          // 32
uint32_t avi_repair_BeginRealContentCompare(avi_AVIndexRepairer* repairer, uint32_t contentType,
                                            uint32_t* count);  // 89
uint32_t avi_repair_RunRealContentCompare(avi_AVIndexRepairer* repairer, uint32_t registerFlag,
                                          const avi_DateTime* localDateTime);  // 90
uint32_t avi_repair_EndRealContentCompare(avi_AVIndexRepairer* repairer);  // 91
uint32_t avi_repair_GetMplsFileInfo(avi_AVIndexRepairer* repairer, uint32_t* indexDiff, uint32_t* fileDiff);  // 26
uint32_t avi_repair_GetRealContentCount(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t* value,
                                        uint32_t* count);  // 33
uint32_t avi_repair_GetContentInfo(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t* list,
                                   uint32_t* count);  // 34
uint32_t avi_repair_BeginRegister(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t* count);  // 38
uint32_t avi_repair_GetNextAvcHdContentId(avi_AVIndexRepairer* repairer, uint32_t* a, uint32_t* b,
                                          uint32_t* c);  // 39
uint32_t avi_repair_GetNextRegFilePath(avi_AVIndexRepairer* repairer, uint32_t bufferLength, char* path);  // 40
uint32_t avi_repair_EndRegister(avi_AVIndexRepairer* repairer);                                             // 44
// Not gated, not logged.
uint32_t avi_repair_GetConsistencyTime(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t rangeA,
                                       uint32_t rangeB, uint32_t rangeC, uint32_t rangeD, uint8_t* flag,
                                       uint32_t* time);
uint32_t avi_repair_GetStateValue(const avi_AVIndexRepairer* repairer);
uint32_t avi_repair_StoreValue(avi_AVIndexRepairer* repairer, uint16_t value);  // 92
uint32_t avi_repair_CheckEngineState(avi_AVIndexRepairer* repairer);            // 101
uint32_t avi_repair_SetMediumState(avi_AVIndexRepairer* repairer, uint32_t mediumState);
uint32_t avi_repair_GetStatus(avi_AVIndexRepairer* repairer, uint32_t* status, uint32_t* restoreKind);

// Removal of index records during repair. A watched content (one of two a caller shows)
// names the index's last movie, a check flag (0: not watched), its entry, its content id
// and creation date-time and its duration; its report says whether it was removed and
// which content now stands in its place (entry 0: none).
struct avi_WatchedContent {
    const uint8_t* name;  // 16 bytes
    uint8_t checkFlag;
    qmf_AviEntryId entry;
    uint32_t contentIdHigh;
    uint32_t contentIdLow;
    const avi_DateTime* creation;
    uint32_t duration;
};
struct avi_RemovalReport {
    uint32_t found;
    qmf_AviEntryId entry;
    uint32_t contentIdHigh;
    uint32_t contentIdLow;
    avi_DateTime creation;
    uint32_t duration;
};
uint32_t avi_repair_BeginRemove(avi_AVIndexRepairer* repairer, uint32_t contentType, const void* watched[2],
                                uint32_t* count);  // 35
uint32_t avi_repair_RunRemove(avi_AVIndexRepairer* repairer, uint32_t maximumCount, uint32_t* done);  // 36
uint32_t avi_repair_EndRemove(avi_AVIndexRepairer* repairer, uint32_t* contentType, void* reports[2]);  // 37
uint32_t avi_repair_DeleteContents(avi_AVIndexRepairer* repairer, uint8_t newestFirst, uint32_t number,
                                   const avi_DateTime* localDateTime, const void* watched[2], uint32_t* deleted,
                                   void* reports[2]);  // 50
uint32_t avi_repair_DeleteContentEntry(avi_AVIndexRepairer* repairer, qmf_AviEntryId content,
                                       uint32_t localSeconds);  // 45
// Play lists and groups stamped with the deletion's time.
uint32_t avi_repair_RemoveFromPlayLists(avi_AVIndexRepairer* repairer, qmf_AviEntryId content,
                                        uint32_t localSeconds);  // 48
uint32_t avi_repair_RemoveFromGroups(avi_AVIndexRepairer* repairer, qmf_AviEntryId content,
                                     uint32_t localSeconds);  // 47
uint32_t avi_repair_DeleteSubEntries(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry);       // 49
uint32_t avi_repair_DeleteBookmarks(avi_AVIndexRepairer* repairer, qmf_AviEntryId content);      // 78
uint32_t avi_repair_DetachFromLinkHolder(avi_AVIndexRepairer* repairer, qmf_AviEntryId content); // 75
uint32_t avi_repair_DetachLinkedEntries(avi_AVIndexRepairer* repairer, qmf_AviEntryId content);  // 76
uint32_t avi_repair_RemoveFromCollections(avi_AVIndexRepairer* repairer, qmf_AviEntryId content,
                                          uint32_t localSeconds);  // 77

// Registration of files during repair. The GPS information (avi_RepairGpsInfo) and, for the
// movies, the additional information (the attribute record's five parts with their presence
// bytes, avi_AttrExchange) are converted before anything else, each when its flag is 1: a
// flag other than 0 and 1 or a record the conversion refuses gives 0x1017 (a missing record
// 0x1012 or 0x1017, as its conversion says) with the index, the engine status and the
// repairer's state as they were. A failure after that ends the procedure: status
// NEED_RESTORE of the original, state 0.
uint32_t avi_repair_RegisterDcf(avi_AVIndexRepairer* repairer, const char* path, const avi_DateTime* creation,
                                const avi_DateTime* modification, const void* profileInformation, uint8_t value,
                                uint32_t passA, void* passB, uint8_t gpsFlag, const avi_RepairGpsInfo* gps);  // 43
uint32_t avi_repair_RegisterM2ps(avi_AVIndexRepairer* repairer, const void* file, const avi_DateTime* creation,
                                 const avi_DateTime* modification, uint32_t value, const void* profileInformation,
                                 uint8_t passA, uint32_t passB, void* passC, uint8_t passD,
                                 const void* extensionRecord, const void* items, uint8_t gpsFlag,
                                 const avi_RepairGpsInfo* gps, uint8_t additionalFlag,
                                 const avi_AttrExchange* additionalInformation);  // 42
uint32_t avi_repair_RegisterAvcHd(avi_AVIndexRepairer* repairer, const void* file, const avi_DateTime* creation,
                                  const avi_DateTime* modification, uint32_t value, const void* profileInformation,
                                  uint8_t passA, uint32_t passB, void* passC, uint8_t passD,
                                  const void* extensionRecord, const void* items, uint8_t gpsFlag,
                                  const avi_RepairGpsInfo* gps, uint8_t additionalFlag,
                                  const avi_AttrExchange* additionalInformation);  // 41
// Profile type 0 DCF, 1 MPEG-2 PS, 2 AVCHD.
// A file's profile information as the caller of a registration reads it (each part used
// only when marked valid): the AVC profile choice (0 high, 1 main; taken when the first
// selection word is not 0, the second 1 and the third not 0), the video flag bits 0x2,
// 0x4, 0x8, 0x10, 0x100000 and 0x80000, the bit rates, the frame-rate codes (0 23.976, 1
// 24, 2 25, 3 29.97, 4 50, 5 59.94), the visual size (width in the high half), the display
// aspect (0 4:3, 1 16:9), the audio codec (kind 1 LPCM), the audio flag bits 0x2 and 0x4,
// the three audio words and the channel count.
struct avi_RepairByteFlag {
    uint8_t valid;
    uint8_t value;
};
struct avi_RepairWord {
    uint32_t valid;
    uint32_t value;
};
struct avi_RepairProfileInfo {
    uint32_t avcSelection[3];
    uint32_t avcChoice;
    avi_RepairByteFlag videoFlags[6];
    avi_RepairWord averageBitRate;
    avi_RepairWord maximumBitRate;
    avi_RepairWord averageFrameRate;
    avi_RepairWord maximumFrameRate;
    avi_RepairWord visualSize;
    uint8_t aspectValid;
    uint32_t aspect;
    avi_RepairWord audioCodec;
    uint32_t unread[2];
    avi_RepairByteFlag audioFlags[2];
    avi_RepairWord audioWords[3];
    avi_RepairWord channels;
};
uint32_t avi_repair_BuildProfileData(avi_AVIndexRepairer* repairer, uint32_t profileType,
                                     const void* profileInformation, avi_ProfileRecord* record);  // 96

// Property-file restore, rebuild, flush and backup during repair. Rescue type 1 restores
// the original from the backup, 2 the backup from the original, 3 extends the index files.
constexpr uint32_t AVIRESCUE_TYPE_ORIGINAL_RESCUE = 1;
constexpr uint32_t AVIRESCUE_TYPE_BACKUP_RESCUE = 2;
constexpr uint32_t AVIRESCUE_TYPE_SIZE_FULL_RESCUE = 3;
// 0, or 4132 when the medium's free space and the replaced files' sizes (MiB, rounded down)
// are less than the sizes to be written (MiB, rounded up).
uint32_t avi_repair_CheckFreeSpace(avi_AVIndexRepairer* repairer, const uint64_t* replacedSizes,
                                   const uint64_t* writtenSizes, uint32_t fileCount);
uint32_t avi_repair_RestorePropertyFile(avi_AVIndexRepairer* repairer, uint32_t rescueType);  // 4
uint32_t avi_repair_FormatPropertyFiles(avi_AVIndexRepairer* repairer, const avi_DateTime* localDateTime,
                                        const void* initialData, uint32_t indexSpecSelector);  // 21
uint32_t avi_repair_FlushIndexFiles(avi_AVIndexRepairer* repairer);                        // 51
uint32_t avi_repair_BackupIndexFiles(avi_AVIndexRepairer* repairer);                       // 52
uint32_t avi_repair_ModifyOwnerId(avi_AVIndexRepairer* repairer, uint32_t fileFlags, uint16_t ownerId);     // 15
uint32_t avi_repair_ModifyModOwnerId(avi_AVIndexRepairer* repairer, uint32_t fileFlags, uint16_t ownerId);  // 14
uint32_t avi_repair_GetIndexFileTimes(avi_AVIndexRepairer* repairer, avi_DateTime* original, avi_DateTime* backup,
                                      avi_DateTime* thumbnail);  // 7
uint32_t avi_repair_ReopenIndex(avi_AVIndexRepairer* repairer, uint32_t argumentA, uint32_t argumentB);           // 66
uint32_t avi_repair_ReopenIndexForRepair(avi_AVIndexRepairer* repairer, uint32_t argumentA, uint32_t argumentB);  // 67
uint32_t avi_repair_ReopenIndexForCheck(avi_AVIndexRepairer* repairer, uint32_t argumentA, uint32_t argumentB);   // 68
uint32_t avi_repair_CloseIndexFiles(avi_AVIndexRepairer* repairer);                                              // 69
uint32_t avi_repair_ProtectIndexFiles(avi_AVIndexRepairer* repairer);

// The repairer's queries (the editor's twins in the repair mode).
// The walk over the AVCHD contents by date folder: the folder and content numbers are
// indexes from 0 of the next content to give.
struct avi_DateWalk {
    qmf_AviEntryId list;  // the AVCHD category folder, 0: nothing to walk
    uint32_t groupCount;
    uint32_t groupIndex;
    qmf_AviEntryId group;
    uint32_t itemCount;
    uint32_t itemIndex;
    qmf_AviEntryId item;
};
// One content of the walk: its date folder and entry, its creation date-time and seconds in
// local time, and its folder's and its own number from 1.
struct avi_DateWalkContent {
    qmf_AviEntryId dateFolder;
    qmf_AviEntryId content;
    avi_DateTime creation;
    uint32_t localSeconds;
    uint32_t folderNumber;
    uint32_t contentNumber;
};
uint32_t avi_repair_GetQueryInfo(avi_AVIndexRepairer* repairer, avi_QueryInfo* record);  // 63
uint32_t avi_repair_GetLastMovieFileInfo(avi_AVIndexRepairer* repairer, char name[16],
                                         avi_DateTime* dateTime);  // 97
uint32_t avi_repair_GetIndexHeaderValue(avi_AVIndexRepairer* repairer, uint32_t* value, uint32_t* secondValue);  // 98
uint32_t avi_repair_GetLastContent(avi_AVIndexRepairer* repairer, uint32_t category, uint8_t* found,
                                   qmf_AviEntryId* entry, avi_ContentPosition* position, uint32_t* count,
                                   avi_DateTime* dateTime);  // 94
uint32_t avi_repair_GetContentAddInfo(avi_AVIndexRepairer* repairer, uint32_t contentKind, uint32_t category,
                                      const avi_ContentPosition* position, uint32_t member,
                                      void* additionalInformation);  // 95
uint32_t avi_repair_BeginDateContentWalk(avi_AVIndexRepairer* repairer, const avi_ContentPosition* start,
                                         avi_DateWalk* walk, uint8_t* found, void* result);  // 99
uint32_t avi_repair_GetNextDateContent(avi_AVIndexRepairer* repairer, avi_DateWalk* walk, uint8_t* found,
                                       void* result);  // 100
uint32_t avi_repair_StepDateContentWalk(avi_AVIndexRepairer* repairer, avi_DateWalk* walk, uint8_t* found,
                                        void* result);  // 102
uint32_t avi_repair_CheckM2psContents(avi_AVIndexRepairer* repairer, uint32_t checkMode, uint32_t checkSource,
                                      uint32_t* state);  // 64
uint32_t avi_repair_CountAvcHdItems(avi_AVIndexRepairer* repairer, uint32_t* contentCount,
                                    uint32_t* playListItemCount);

// ---- the rows settled from the wrappers' own tables ---------------------------------------
// Widths the tables do not give are 32-bit; a pair is two bytes {key, value}; a byte list
// is read into bytes.

// Clears the file port's pending I/O error of the calling thread (none is kept here yet).
void avi_io_InitAviIOError(CS_AviAcsr* owner);
// The owner's library lock, taken around each call into the index object (no code).
void avi_sdk_Lock(CS_AviAcsr* owner);
void avi_sdk_Unlock(CS_AviAcsr* owner);
uint32_t avi_sdk_GetBytePairList(CS_AviAcsr* owner, uint32_t startIndex, uint32_t count,
                                 uint8_t* pairs);                                    // 0x80C1
uint32_t avi_sdk_AddBytePair(CS_AviAcsr* owner, const uint8_t pair[2]);              // 0x80C2
uint32_t avi_sdk_GetEntryTag141Range(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t start,
                                     uint32_t length, void* data);                   // 0x80D1
uint32_t avi_sdk_GetPairedEntries(CS_AviAcsr* owner, qmf_AviEntryId contentEntry,
                                  qmf_AviEntryId* previous, qmf_AviEntryId* next);   // 0x8107
// A content entry of type 0x12 at an index of the parent's content list.
uint32_t avi_sdk_InsertType12Entry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t itemIndex,
                                   uint32_t folderModificationTime, uint32_t flagNibble,
                                   uint32_t creationTime, uint32_t modificationTime, uint32_t duration,
                                   uint32_t profileIndex, int16_t timeZoneOffset, uint32_t sizeHint,
                                   qmf_AviEntryId* entry);                           // 0x810D
// Pair tables hold {records, enable} pairs; a pair with enable 0 is passed over.
uint32_t avi_sdk_GetPropExtendCount(CS_AviAcsr* owner, uint32_t pairCount, const void* pairTable,
                                    uint32_t* blocksToAdd);                          // 0x8119
uint32_t avi_sdk_ExtendPropFile(CS_AviAcsr* owner, uint32_t blocksToAdd, uint32_t* blocksAdded);  // 0x811A
uint32_t avi_sdk_GetEntryByteList(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t startIndex, uint32_t count,
                                  uint8_t* bytes);                                   // 0x8192
// The growth services: result kind 0 nothing to grow, 1 growth with room on the medium,
// 2 growth without room; the counts are what ExtendIndexFiles takes.
uint32_t avi_sdk_CheckIndexFileGrowth(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint64_t origPropFileSize,
                                      uint64_t bkupPropFileSize, uint64_t thumbPictFileSize,
                                      uint64_t remainingMiB, uint32_t propPairCount, const void* propPairTable,
                                      uint32_t thumbPairCount, const void* thumbPairTable, uint32_t* resultKind,
                                      uint32_t* propBlocksToAdd, uint32_t* thumbSlotsToAdd);
// The judgement of CheckIndexFileGrowth on its figures: each file smaller than its required
// size needs the difference in MiB rounded up (a property need counts the original and the
// backup file); no need is kind 0, a need the medium's remaining MiB cover kind 1 (a
// remaining count of 2^32 MiB or more covers any), else kind 2 with both counts 0.
struct avi_GrowthFigures {
    uint32_t propBlocksToAdd;
    uint32_t requiredPropSize;  // base size + block size x (blocks + blocks to add), 32-bit
    uint64_t origPropFileSize;
    uint64_t bkupPropFileSize;
    uint32_t thumbSlotsToAdd;
    uint32_t requiredThumbSize;  // slot size x (slots + slots to add), 32-bit
    uint64_t thumbPictFileSize;
    uint64_t remainingMiB;
};
void avi_sdk_JudgeIndexFileGrowth(const avi_GrowthFigures* figures, uint32_t* resultKind, uint32_t* propBlocksToAdd,
                                  uint32_t* thumbSlotsToAdd);
uint32_t avi_sdk_ExtendIndexFiles(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t propBlocksToAdd,
                                  uint32_t* propBlocksAdded, uint32_t thumbSlotsToAdd, uint32_t* thumbSlotsAdded);
uint32_t avi_sdk_ExtendIndexFilesWithThumbFile(CS_AviAcsr* owner, qmf_AviFile* thumbPictFile, uint32_t thumbFileSize,
                                               uint32_t thumbnailFileIndex, uint32_t propBlocksToAdd,
                                               uint32_t* propBlocksAdded, uint32_t thumbSlotsToAdd,
                                               uint32_t* thumbSlotsAdded);

// Wrappers over the index object whose tables give plain values only: a value is 32-bit,
// an object or a record is the caller's record, handed on unchanged.
uint32_t avi_sdk_SetEntryItem6(CS_AviAcsr* owner, qmf_AviEntryId entry, uint8_t valueA, uint8_t valueB);  // 0x8175
uint32_t avi_sdk_SetSubEntryTableBInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntry, uint32_t valueA, uint32_t valueB,
                                       uint32_t valueC, const void* block);          // 0x818B
uint32_t avi_sdk_NewEntry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t valueA, uint32_t valueB, uint32_t valueC,
                          uint32_t valueD, uint32_t valueE, uint32_t valueF, qmf_AviEntryId* entry);  // 0x8172
// play-list body n (from 0) made sure of from the index template, emptied to the size hints
uint32_t avi_sdk_NewMpls(CS_AviAcsr* owner, uint32_t bodyIndex, uint32_t time, int16_t timeZoneOffset,
                         const void* indexTemplate, uint32_t sizeHintA, uint32_t sizeHintB,
                         qmf_AviEntryId* playList);  // 0x819B
uint32_t avi_sdk_GetContentExtFlags(CS_AviAcsr* owner, qmf_AviEntryId content, uint32_t valueA, uint32_t valueB,
                                    uint32_t* flag1, uint32_t* flag2);               // 0x818E
// The flag is 1 when the first word of the index object's answer is not 0.
uint32_t avi_sdk_GetContentPositionC(CS_AviAcsr* owner, uint32_t valueA, uint32_t valueB, uint32_t valueC,
                                     uint8_t* flag, uint32_t* position);             // 0x8180
// The index object's initialiser of a new index (its nine arguments: the property and
// thumbnail picture files, the time, the entry and index zones, the creation value, the
// header's name and option bits, the file-set record of an index template).
struct qmf_AviDefaultParams;
uint32_t avi_sdk_InitAVIndex(CS_AviAcsr* owner, qmf_AviFile* propFile, qmf_AviFile* thumbPictFile, uint32_t time,
                             int16_t entryZone, int16_t indexZone, uint32_t creationValue, const char* name,
                             uint32_t headerOption, const qmf_AviDefaultParams* fileSet);  // 0x8170
// 0 for a value under 16, else 368640000 / (value / 16).
uint32_t avi_sdk_CalcRateValue(CS_AviAcsr* owner, uint32_t value, uint32_t* result);  // 0x8118
uint32_t avi_sdk_CalcTimeA(CS_AviAcsr* owner, uint32_t timeBaseFlag, uint32_t frameDuration, uint32_t milliseconds,
                           uint32_t* high, uint32_t* low);                           // 0x8117
uint32_t avi_sdk_CalcTimeB(CS_AviAcsr* owner, uint32_t timeBaseFlag, uint32_t frameDuration, uint32_t high,
                           uint32_t low, uint32_t* milliseconds);                    // 0x8116
// Content division (the halves as the library takes them): a single-file content (0x811E)
// or a clip (0x8122) at a time point, one file of a content of several inside it (0x8126), or
// a content of several files at a file boundary (0x812A). (0x8112-0x8115 stay free: the table
// of wrappers gives them to play-list range operations that the camera does not use.)
uint32_t avi_sdk_DivideContent(CS_AviAcsr* owner, qmf_AviEntryId content, uint32_t mode, uint32_t time,
                               uint32_t splitHigh, uint32_t splitLow, uint32_t chain, const qmf_AviDividedHalf* first,
                               const qmf_AviDividedHalf* second, qmf_AviEntryId* newContent);
uint32_t avi_sdk_DivideKind18Entry(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t mode, uint32_t time,
                                   uint32_t splitHigh, uint32_t splitLow, const qmf_AviDividedHalf* first,
                                   const qmf_AviDividedHalf* second, qmf_AviEntryId* newEntry);
uint32_t avi_sdk_DivideContentFile(CS_AviAcsr* owner, qmf_AviEntryId content, uint32_t fileNumber, uint32_t mode,
                                   uint32_t time, uint32_t splitHigh, uint32_t splitLow, uint32_t chain,
                                   const qmf_AviDividedHalf* first, const qmf_AviDividedHalf* second,
                                   qmf_AviEntryId* newContent, qmf_AviEntryId* newFile);
uint32_t avi_sdk_DivideContentAtFile(CS_AviAcsr* owner, qmf_AviEntryId content, uint32_t fileNumber, uint32_t mode,
                                     uint32_t time, qmf_AviEntryId* newContent);
// 64-bit arithmetic in 32-bit halves.
uint32_t avi_sdk_AddUInt64(CS_AviAcsr* owner, uint32_t highA, uint32_t lowA, uint32_t highB, uint32_t lowB,
                           uint32_t* high, uint32_t* low);                           // 0x8163
uint32_t avi_sdk_MulUInt32(CS_AviAcsr* owner, uint32_t a, uint32_t b, uint32_t* high, uint32_t* low);
uint32_t avi_sdk_CompareUInt64(CS_AviAcsr* owner, uint32_t highA, uint32_t lowA, uint32_t highB, uint32_t lowB,
                               int32_t* result);

// The names the agent's index open and format use, over the wrappers the editor reads the
// same values with: the index header's default value (word 20, its time scale), a category
// folder's recorded content count (its value item 295, valid 0 without one), an entry's
// type byte, the thumbnail table's flag as 0 or 1, the thumbnail picture file records'
// count and the two type bytes of a record (numbered from 1); the editor's read also asks
// a record's version.
uint32_t avi_sdk_GetDefaultValue(CS_AviAcsr* owner, uint32_t* value);
uint32_t avi_sdk_GetCategoryContentCount(CS_AviAcsr* owner, uint32_t folder, uint32_t* valid, uint32_t* count);
uint32_t avi_sdk_GetContentType(CS_AviAcsr* owner, qmf_AviEntryId content, uint8_t* type);
uint32_t avi_sdk_GetThumbFileFlag(CS_AviAcsr* owner, uint8_t* flag);
uint32_t avi_sdk_GetThumbFileCount(CS_AviAcsr* owner, uint32_t* count);
uint32_t avi_sdk_GetThumbFileRecord(CS_AviAcsr* owner, uint32_t number, uint8_t* typeBytes);
uint32_t avi_sdk_GetThumbFileVersion(CS_AviAcsr* owner, uint32_t number, uint16_t* version);
// The managed-content flags (bits 27-31 of the option word), and a new index written into
// a property file and a thumbnail picture file from the library's template (its label the
// file identifier's 16 characters, the managed flags its option bits).
uint32_t avi_sdk_SetManagedFlags(CS_AviAcsr* owner, uint32_t flags);
uint32_t avi_sdk_WriteIndexTemplate(CS_AviAcsr* owner, qmf_AviFile* propFile, qmf_AviFile* thumbFile, uint32_t time,
                                    int16_t entryZone, int16_t indexZone, uint16_t ownerId, const uint8_t* fileId,
                                    uint32_t managedFlags, const void* indexTemplate);

