// Diagnostic hooks of the whole application (they do nothing in this system) and the
// system debug menus.
#pragma once

#include <cstdint>

const char* SYS_DbgPrint(const char* text);
int32_t SYS_DbgPrintValue(int32_t value);
int32_t SYS_DbgPrintValue2(int32_t value);
const void* SYS_DbgSetMenu(const void* table);
int32_t SYS_ErrReport(int32_t module, int32_t level, int32_t klass, int32_t code);
int32_t SYS_ErrLog(int32_t group, int32_t code);
void SYS_DbgExit();
