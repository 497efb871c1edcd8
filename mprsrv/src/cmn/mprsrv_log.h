// The server's text log (one run-time level for the whole server) and its error records,
// which go to the text log and, with a file id naming the source, to the binary event log.
#pragma once

#include <cstdint>

extern const char g_mprsrv_NameStr[];  // "[MPR]"

// {counter word, log level}: the level starts at 1, which writes nothing.
struct MprsrvCtrlParam {
    uint32_t counter;
    uint32_t logLevel;
};
extern MprsrvCtrlParam g_mprsrvCtrlParam;

// Message levels: 0 errors, 1 API entry traces, 2 details.
void mprsrv_Log(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The id of `path` in the file-id table (0 when it names none of the server's files).
uint8_t mprsrv_FileId(const char* path);
void mprsrv_ErrRecord(const char* path, const char* function, uint32_t code, uint32_t line);
