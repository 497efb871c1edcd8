// The accessor's helper classes, until they are built: each operation answers the
// internal failure and touches none of its arguments.
#include "avindex/acsr/avi_acsr.h"

void CS_AviMainState::Init() { }
uint32_t CS_AviMainState::GetState() { return INT_ERCD_INTERNAL; }
void CS_AviMainState::SetState(uint32_t) { }
uint32_t CS_AviMainState::CheckState(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviMainState::CheckNotInitModeState(uint32_t) { return INT_ERCD_INTERNAL; }
const char* CS_AviMainState::GetStateStr(uint32_t) { return ""; }
uint32_t CS_AviAcsrMgr::Init(const void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::Fin() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetState(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::RegistAcsr(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::UnregistAcsr(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetRegistIndex(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetEmptyIndex() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::SetMemMode(uint32_t, uint32_t, uint32_t, uint32_t*, const void*) { return INT_ERCD_INTERNAL; }
void* CS_AviAcsrMgr::NewHeap(uint32_t, uint32_t, uint32_t, const void*) { return nullptr; }
uint32_t CS_AviAcsrMgr::DeleteHeap(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::SetFixDivideWritableAvi(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::SetWritableAvi(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetRegistAcsrCount(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetRegistAcsrInfo(uint32_t, uint8_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetWritableAcsrCount(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetWritableAcsrInfo(uint32_t, uint8_t*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetHeapAllocatedAcsrCount(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::GetHeapAllocatedAcsrInfo(uint32_t, uint8_t*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsrMgr::SetLog(const void*, uint32_t, uint32_t, const char*, uint32_t) { return INT_ERCD_INTERNAL; }
void CS_AviAcsrMgr::Dump() { }
uint32_t CS_AviAcsrMgr::DumpAll() { return INT_ERCD_INTERNAL; }
void CS_AviLog::SetLogId(uint32_t) { }
void CS_AviLog::SetLevel(uint32_t) { }
void CS_AviLog::WriteRecord(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { }
void CS_AviLog::WriteValues(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { }
void CS_AviLog::LogEvent(uint32_t, uint32_t, uint32_t, uint32_t) { }
void CS_AviLog::Log(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { }
void CS_AviLog::LogText(uint32_t, uint32_t, uint32_t, const char*) { }
void CS_AviLog::LogOwnText(uint32_t, uint32_t, const char*) { }
void CS_AviLog::LogParam(uint32_t, uint32_t, uint32_t) { }
void CS_AviLog::LogParamDefault(uint32_t, uint32_t, uint32_t) { }
void CS_AviLog::LogFuncCall(uint32_t, uint32_t) { }
void CS_AviLog::LogFuncCallDefault(uint32_t, uint32_t) { }
void CS_AviLog::LogLibError(uint32_t, uint32_t, uint32_t, uint32_t) { }
void CS_AviLog::LogError(uint32_t, uint32_t, uint32_t, uint32_t) { }
void CS_AviMon::PrintMsg(const char*, uint32_t, uint8_t) { }
void CS_AviMon::PrintError(const char*, uint32_t) { }
void CS_AviMon::PrintDecimal(const char*, uint32_t) { }
void CS_AviMon::PrintDateTime(const char*, const CS_AviDateTime*) { }
void CS_AviMon::PrintBracket(const char*, const char*) { }
void CS_AviMon::EchoFuncCall(uint32_t, uint32_t) { }
void CS_AviMon::EchoError(uint32_t, uint32_t, uint32_t, uint32_t) { }
void CS_AviMon::PutParamValue(uint32_t, uint32_t) { }
void CS_AviMon::PutFuncError(uint32_t, uint32_t, uint32_t, uint32_t) { }
void CS_AviMon::PutFunc(uint32_t, uint32_t) { }
void CS_AviMon::PutFuncErrorShort(uint32_t, uint32_t, uint32_t) { }
const char* CS_AviMon::GetParamText(uint32_t) { return ""; }
void CS_AviFlashIf::SetFlashAcsr(const void*) { }
void CS_AviFlashIf::ClearDifferenceDubbingInfo(uint32_t, uint32_t) { }
void CS_AviFlashIf::GetDifferenceDubbingInfo(uint32_t, void*) { }
void CS_AviFlashIf::UpdateDifferenceDubbingInfo(uint32_t, const void*) { }
void CS_AviFlashIf::GetAVIndexFileInfo(void*) { }
void CS_AviFlashIf::GetAVIndexFileUpdateInfo(uint8_t*, uint8_t*) { }
void CS_AviFlashIf::GetSalvageInfo(uint32_t*, void*) { }
void CS_AviFlashIf::UpdateAVIndexFileModTimeInfo(const CS_AviDateTime*) { }
void CS_AviFlashIf::GetUnmountRestoreInfo(uint8_t*, CS_AviDateTime*, uint32_t*, uint32_t*) { }
void CS_AviFlashIf::GetGRecInfoCache(uint8_t*, void*) { }
void CS_AviFlashIf::GetGRecInfo(uint8_t*, void*) { }
void CS_AviFlashIf::UpdateGRecInfo(const void*) { }
void CS_AviStdlib::ResetManagedMemory(uint32_t, uint32_t, uint32_t) { }
void* CS_AviStdlib::Malloc(uint32_t) { return nullptr; }
void* CS_AviStdlib::Calloc(uint32_t) { return nullptr; }
void CS_AviStdlib::Free(uint32_t) { }
uint32_t CS_AviStdlib::GetRemainMemorySize() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::GetMinRemainMemorySize() { return INT_ERCD_INTERNAL; }
void CS_AviStdlib::DumpMemoryBlock() { }
uint32_t CS_AviStdlib::SetError(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::ReplaceCharToSlash(uint32_t, const char*, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::ReplaceSlashToChar(uint32_t, const char*, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::ToUpper(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::HexCharToValue(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::StrCmpNoCase(const char*, const char*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::HexStrToValue(const char*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::DecStrToValue(const char*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::ValueToDecStr(uint32_t, const void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::StrCpy(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviStdlib::StrCat(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
void CS_AviMilliStopWatch::Start(const char*) { }
uint32_t CS_AviMilliStopWatch::Stop() { return INT_ERCD_INTERNAL; }
void CS_AviMilliStopWatch::StartComment(const char*) { }
void CS_AviMilliStopWatch::EndComment() { }
uint32_t CS_AviMilliStopWatch::GetStartTime() { return INT_ERCD_INTERNAL; }
void CS_AviMicroStopWatch::Start(uint32_t) { }
void CS_AviSetDef::Init(uint32_t) { }
uint32_t CS_AviSetDef::GetOwnerId() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetProfDefCount() { return INT_ERCD_INTERNAL; }
void* CS_AviSetDef::GetProfDef(uint32_t) { return nullptr; }
uint32_t CS_AviSetDef::GetProfDefKind(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetPropFileSize() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetThumbPictFileSize() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetSetSpec() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetSizeSpec() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetSizeSpecForCheck() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetCategoryParam(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::IsRejectedIndexName(uint8_t) { return INT_ERCD_INTERNAL; }
void CS_AviSetDef::MakeAvIndexFileId(const void*, void*) { }
const char* CS_AviMonTable::GetFuncText(uint32_t, uint32_t) { return ""; }
const char* CS_AviMonTable::GetErrorText(uint32_t, uint32_t) { return ""; }
const char* CS_AviMonTable::GetIntErrText(uint32_t) { return ""; }
const char* CS_AviMonTable::GetParamText(uint32_t) { return ""; }

