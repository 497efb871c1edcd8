// The library port's own layers: the file interface its file access cache stands on (a
// path on a medium the installed file layer serves is a file of the accessor's file
// interface; any other path a file of the host sandbox, through the platform's file calls), and the
// calling thread's registrations in the stdio and memory adapters. The handle is the open
// file; its transfers are counted for the tests' refusals (avi_host_port.h).
#pragma once

#include <cstdint>

class CS_AviStdlib;

// The stream's open modes (0, 2, 3, 4); an unknown mode 0x1017.
uint32_t qmf_avi_HostFile_Open(const char* path, uint32_t mode, void** handle);
// A failing close without compulsion keeps the handle for the compulsory close that
// follows; the compulsory close always gives the handle up.
uint32_t qmf_avi_HostFile_Close(void* handle, uint32_t compulsion);
// Up to the size; a short count at the end of the file (a medium's file answers 8453 when
// not one byte is left).
uint32_t qmf_avi_HostFile_Read(void* handle, void* data, uint32_t size, uint32_t* done);
uint32_t qmf_avi_HostFile_Write(void* handle, const void* data, uint32_t size, uint32_t* done);
uint32_t qmf_avi_HostFile_Seek(void* handle, int64_t offset, uint32_t whence, uint64_t* position);
uint32_t qmf_avi_HostFile_GetFileSize(void* handle, uint64_t* size);
// The bytes free on the medium (or host file system) that holds the open file.
uint32_t qmf_avi_HostFile_GetFreeSpace(void* handle, uint64_t* bytes);

// The pending I/O error of the stdio registration the calling thread holds; false when it
// holds none.
bool qmf_avi_stdio_GetPending(uint32_t* code);
bool qmf_avi_stdio_SetPending(uint32_t code);
// The memory manager of the memory registration the calling thread holds, or null.
CS_AviStdlib* qmf_avi_stdlib_Manager();
