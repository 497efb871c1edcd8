// Shared by the DFS console's sources: the handlers of the main table that live outside
// dfs_mcmd.cpp and the conventions every command follows.
#pragma once

#include "mpr/dfs/dfs_if.h"
#include "mpr/utils/mpr_types.h"

struct MprUtil_StopWatchRecord;

namespace dfs_mcmd {

// The current drive, or null after "### not exist currrent drive ###".
dfs_If* CurrentDrive();
// CRLF, then "Success!" or "## Error:<name> (0x........) ##", CRLF.
void PrintResult(UInt32 code);
void Echo(const char* word);
// 0 ON, 1 OFF, 2 anything else.
int OnOff(const char* word);
// The label, the watch's time, CRLF.
void TimeLine(const char* label, MprUtil_StopWatchRecord* watch);

int Mount(long argc, char** argv);
int Unmount(long argc, char** argv);
int Format(long argc, char** argv);
int Flush(long argc, char** argv);
int Finalize(long argc, char** argv);
int Unfinalize(long argc, char** argv);
int GetFinalizeTime(long argc, char** argv);
int GetUnfinalizeTime(long argc, char** argv);
int GetFormatTime(long argc, char** argv);
int GetDeviceInfo(long argc, char** argv);
int Label(long argc, char** argv);
int SetWriteProtect(long argc, char** argv);
int Salvage(long argc, char** argv);
int Restruct(long argc, char** argv);
int DebugLog(long argc, char** argv);

int Ls(long argc, char** argv);
int Cd(long argc, char** argv);
int Pwd(long argc, char** argv);
int Mkdir(long argc, char** argv);
int Rmdir(long argc, char** argv);
int Rm(long argc, char** argv);
int Rename(long argc, char** argv);
int Move(long argc, char** argv);
int Attrib(long argc, char** argv);
int Chmod(long argc, char** argv);
int Touch(long argc, char** argv);
int Dump(long argc, char** argv);

struct MkfileParam {
    UInt64 fileSize;
    UInt32 flushSize;  // 0: never
    UInt32 bufferSize;
    UInt32 alignment;
    UInt32 reserved;
    UInt64 seekPoint;  // 0: none
    bool lastFlush;
};
// The writer of MKFILE and FILL: piece numbers big-endian in each piece's first bytes,
// the rest the byte pattern 0, 1, ... 255.
UInt32 MakeFile(dfs_If* drive, const char* name, UInt32 mode, const MkfileParam& param);
int Mkfile(long argc, char** argv);
int Read(long argc, char** argv);
int Fill(long argc, char** argv);
// Ends at the first round that reads other bytes, or at a Ctrl-C typed at the console.
int MemTest(long argc, char** argv);
int Cp(long argc, char** argv);
int Link(long argc, char** argv);
int Cutoff(long argc, char** argv);
int Divide(long argc, char** argv);
int MemToFile(long argc, char** argv);
int FileToMem(long argc, char** argv);

}  // namespace dfs_mcmd
