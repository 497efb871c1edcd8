// The accessor's helper classes, until they are built: each operation answers the
// internal failure and touches none of its arguments.
#include <cstring>

#include "avindex/acsr/avi_acsr.h"

// Calls may come in any order and change nothing, since no body here reads or writes a member; the
// two operations that do not return the failure code are NewHeap, which gives a null pointer, and
// Dump, which returns nothing.
uint32_t CS_AviAcsrMgr::Init(const void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::Fin() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetState(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::RegistAcsr(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::UnregistAcsr(uint32_t) { return INT_ERCD_INTERNAL; }
// There is no output parameter, so the returned value is the failure code and must not be used as
// an index.
uint32_t CS_AviAcsrMgr::GetRegistIndex(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetEmptyIndex() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::SetMemMode(uint32_t, uint32_t, uint32_t, uint32_t*, const void*) { return INT_ERCD_INTERNAL; }
// Failure shows only as the null pointer, so a caller has to test it before use.
void* CS_AviAcsrMgr::NewHeap(uint32_t, uint32_t, uint32_t, const void*) { return nullptr; }
uint32_t CS_AviAcsrMgr::DeleteHeap(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::SetFixDivideWritableAvi(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::SetWritableAvi(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
// The count is not written. A caller must check the result before reading its variable, which
// keeps its earlier value.
uint32_t CS_AviAcsrMgr::GetRegistAcsrCount(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetRegistAcsrInfo(uint32_t, uint8_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetWritableAcsrCount(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetWritableAcsrInfo(uint32_t, uint8_t*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetHeapAllocatedAcsrCount(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetHeapAllocatedAcsrInfo(uint32_t, uint8_t*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::SetLog(const void*, uint32_t, uint32_t, const char*, uint32_t) { return INT_ERCD_INTERNAL; }
void CS_AviAcsrMgr::Dump() { }
uint32_t CS_AviAcsrMgr::DumpAll() { return INT_ERCD_INTERNAL; }






// The accessor is not dereferenced, so its members stay as they were.
uint32_t CS_AviMem::SetEditorMemory(CS_AviAcsr*, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviMem::SetRepairerMemory(CS_AviAcsr*, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviMem::SetAgentMemory(CS_AviAcsr*, uint32_t) { return INT_ERCD_INTERNAL; }
