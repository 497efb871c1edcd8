#include "app/sys/sys_dbg.h"

const char* SYS_DbgPrint(const char* text) { return text; }
int32_t SYS_DbgPrintValue(int32_t value) { return value; }
int32_t SYS_DbgPrintValue2(int32_t value) { return value; }
const void* SYS_DbgSetMenu(const void* table) { return table; }
int32_t SYS_ErrReport(int32_t module, int32_t, int32_t, int32_t) { return module; }
int32_t SYS_ErrLog(int32_t group, int32_t) { return group; }
void SYS_DbgExit() {}
