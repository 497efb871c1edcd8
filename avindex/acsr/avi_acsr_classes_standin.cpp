// The accessor's helper classes, until they are built: each operation answers the
// internal failure and touches none of its arguments.
#include <cstring>

#include "avindex/acsr/avi_acsr.h"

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
void CS_AviStdlib::ResetManagedMemory(uint32_t, void*, uint32_t) {}
void* CS_AviStdlib::Malloc(uint32_t) { return nullptr; }
void* CS_AviStdlib::Calloc(uint32_t) { return nullptr; }
void CS_AviStdlib::Free(void*) {}
uint32_t CS_AviStdlib::GetRemainMemorySize() { return 0; }
uint32_t CS_AviStdlib::GetMinRemainMemorySize() { return m_state == 1 ? m_minRemainSize : 0; }
void CS_AviStdlib::DumpMemoryBlock() {}
void CS_AviStdlib::SetError(uint32_t errorWord) { m_error = errorWord; }
uint32_t CS_AviStdlib::TakeError() {
    uint32_t e = m_error;
    m_error = 0;
    return e;
}
void CS_AviStdlib::ClearError() { m_error = 0; }
void CS_AviStdlib::MemoryCheckPoint(const char*) {}
int32_t CS_AviStdlib::ReplaceCharToSlash(int32_t length, char* text, char character) {
    for (int32_t i = 0; text != nullptr && i < length; ++i)
        if (text[i] == character) text[i] = '/';
    return length;
}
int32_t CS_AviStdlib::ReplaceSlashToChar(int32_t length, char* text, char character) {
    for (int32_t i = 0; text != nullptr && i < length; ++i)
        if (text[i] == '/') text[i] = character;
    return length;
}
int32_t CS_AviStdlib::ToUpper(int32_t character) {
    return character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
}
int32_t CS_AviStdlib::HexCharToValue(int32_t character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    return -1;
}
int32_t CS_AviStdlib::StrCmpNoCase(const char* a, const char* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        if (*x == 0 || *y == 0 || ToUpper(*x) != ToUpper(*y)) return static_cast<int32_t>(*x) - static_cast<int32_t>(*y);
    }
}
uint32_t CS_AviStdlib::HexStrToValue(const char* text) {
    uint32_t v = 0;
    for (int32_t d; text != nullptr && (d = HexCharToValue(*text)) >= 0; ++text) v = v * 16 + static_cast<uint32_t>(d);
    return v;
}
uint32_t CS_AviStdlib::DecStrToValue(const char* text) {
    uint32_t v = 0;
    for (int32_t d; text != nullptr && (d = HexCharToValue(*text)) >= 0; ++text) v = v * 10 + static_cast<uint32_t>(d);
    return v;
}
char* CS_AviStdlib::ValueToDecStr(uint32_t value, char* buffer) {
    char digits[11];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
    buffer[n] = 0;
    return buffer;
}
char* CS_AviStdlib::StrCpy(char* destination, const char* source) { return std::strcpy(destination, source); }
char* CS_AviStdlib::StrCat(char* destination, const char* source) { return std::strcat(destination, source); }

void CS_AviMilliStopWatch::Start(const char*) { }
uint32_t CS_AviMilliStopWatch::Stop() { return INT_ERCD_INTERNAL; }
void CS_AviMilliStopWatch::StartComment(const char*) { }
void CS_AviMilliStopWatch::EndComment() { }
uint32_t CS_AviMilliStopWatch::GetStartTime() { return INT_ERCD_INTERNAL; }
void CS_AviMicroStopWatch::Start(uint32_t) { }
void* CS_AviSetDef::GetProfDef(uint32_t) { return nullptr; }
uint32_t CS_AviSetDef::GetProfDefKind(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetPropFileSize() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetThumbPictFileSize() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetSetSpec() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetSizeSpec() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetSizeSpecForCheck() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviSetDef::GetCategoryParam(uint32_t) { return INT_ERCD_INTERNAL; }
void CS_AviSetDef::SetPropFileSize(uint32_t) {}
void CS_AviSetDef::SetThumbPictFileSize(uint32_t) {}
uint32_t CS_AviSetDef::IsRejectedIndexName(uint8_t) { return INT_ERCD_INTERNAL; }
void CS_AviSetDef::MakeAvIndexFileId(const void*, void*) { }






uint32_t CS_AviMem::SetEditorMemory(CS_AviAcsr*, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviMem::SetRepairerMemory(CS_AviAcsr*, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviMem::SetAgentMemory(CS_AviAcsr*, uint32_t) { return INT_ERCD_INTERNAL; }
