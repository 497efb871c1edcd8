// The application's serial debug monitor menus, reached from the test FIFO: "app" enters the
// APP Menu Table, "apprec" the APP Rec Table. Each takes (argument count, arguments).
#pragma once

#include <cstdint>

constexpr int32_t DBG_MENU_WORDS_MAX = 16;  // the most words a test command carries

int32_t APP_DbgMenu(int32_t argc, const char* const* argv);
int32_t APP_DbgMenuRec(int32_t argc, const char* const* argv);
