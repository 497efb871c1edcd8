// The application's serial debug monitor menus, reached from the test FIFO.
#pragma once

#include <cstdint>

int32_t APP_DbgMenu(int32_t argc, const char* const* argv);
int32_t APP_DbgMenuRec(int32_t argc, const char* const* argv);
