// The file interface the library's file access cache stands on: on the host, sandbox files
// through the platform's file calls. The handle is the open file; its transfers are counted
// for the tests' refusals (avi_host_port.h).
#pragma once

#include <cstdint>

// The stream's open modes (0, 2, 3, 4); an unknown mode 0x1017.
uint32_t qmf_avi_HostFile_Open(const char* path, uint32_t mode, void** handle);
// A failing close without compulsion keeps the handle for the compulsory close that
// follows; the compulsory close always gives the handle up.
uint32_t qmf_avi_HostFile_Close(void* handle, uint32_t compulsion);
// Up to the size; a short count at the end of the file, result 0.
uint32_t qmf_avi_HostFile_Read(void* handle, void* data, uint32_t size, uint32_t* done);
uint32_t qmf_avi_HostFile_Write(void* handle, const void* data, uint32_t size, uint32_t* done);
uint32_t qmf_avi_HostFile_Seek(void* handle, int64_t offset, uint32_t whence, uint64_t* position);
uint32_t qmf_avi_HostFile_GetFileSize(void* handle, uint64_t* size);
