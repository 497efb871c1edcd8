// The AV index library's core, repairer and SDK: the SDK wrappers through which the
// agent, the editor and the repairer reach the media database library. Every wrapper
// takes its owner accessor first, runs on the index object of the owner's active engine
// and returns an SDK error code: 0, a converted library status (0x8001-0x8028) or a
// pending I/O error of the file port.
//
// So far the index object's life cycle and files; every wrapper answers
// AVI_SDK_ERR_INTERNAL (the library's internal failure, converted) until the SDK is built.
// avindex/README.md lists the names older callers use and the names here they map onto.
#pragma once

#include <cstdint>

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

// Writes the SDK code of a library status into *code (0 stays 0).
void avi_sdk_ConvertError(uint32_t status, uint32_t* code);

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
