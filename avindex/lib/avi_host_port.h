// Controls of the library's memory port, stdio port and error hook on the host: what the accessor's
// registration gives a thread on the camera (a managed heap), a thread gets here from
// qmf_avi_HostHeap_Attach. Tests use the counters and the failure hook to check that
// every allocation is given back and that each failing allocation or transfer is
// reported.
#pragma once

#include <cstdint>

// Gives the calling thread a heap of at most limitBytes live bytes (0: no limit) and a
// registration for pending I/O errors. A second attach keeps the first heap.
void qmf_avi_HostHeap_Attach(uint32_t limitBytes = 0);
// Takes the heap away; blocks still live stay allocated (they are counted as leaks).
void qmf_avi_HostHeap_Detach();
// Makes the n-th allocation from now (1 = the next) of the calling thread's heap fail;
// 0 turns the hook off.
void qmf_avi_HostHeap_FailNth(uint32_t n);
// Allocations made so far by the calling thread's heap (successful or not).
uint32_t qmf_avi_HostHeap_AllocationCount();
// Blocks of the calling thread's heap not yet freed.
uint32_t qmf_avi_HostHeap_LiveBlocks();

// Makes the n-th write (qmf_avi_FWrite, and so every write of the port) or read of the
// calling thread from now fail (1 = the next) as a refused transfer of the file
// interface: 0 bytes and an I/O error left pending. 0 turns the hook off.
void qmf_avi_HostFile_FailNthWrite(uint32_t n);
void qmf_avi_HostFile_FailNthRead(uint32_t n);
// Writes and reads the calling thread's streams have made so far.
uint32_t qmf_avi_HostFile_WriteCount();
uint32_t qmf_avi_HostFile_ReadCount();

// The error events qmf_avi_TraceError recorded, oldest first (at most the last 256).
struct qmf_AviTraceEvent {
    uint32_t module;  // 204
    uint32_t functionNumber;
    uint32_t status;
    uint32_t callSite;
};
uint32_t qmf_avi_TraceLog_Count();
// false when index >= the count.
bool qmf_avi_TraceLog_Get(uint32_t index, qmf_AviTraceEvent* out);
void qmf_avi_TraceLog_Clear();
