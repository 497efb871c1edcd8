#include "app/debug/app_dbg.h"

// The monitor's commands come with the application's screens.
int32_t APP_DbgMenu(int32_t argc, const char* const*) { return argc; }
int32_t APP_DbgMenuRec(int32_t argc, const char* const*) { return argc; }
