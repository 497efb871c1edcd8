// The flash-info layer's debug output: through the AV-index monitor's print, gated by one
// bit of its level mask. Private to this folder.
#pragma once

#include <cstdint>

namespace csflash {

constexpr uint32_t kLvError = 0x01;
constexpr uint32_t kLvLife = 0x02;
constexpr uint32_t kLvDetail = 0x04;
constexpr uint32_t kLvValues = 0x10;

bool level_on(uint32_t bit);
// printf-style text, printed on the error channel (error) or the message channel when the
// level bit is set.
void trace(uint32_t bit, bool error, const char* format, ...) __attribute__((format(printf, 3, 4)));
// printf-style text of the "FLASH" console's listings, on the monitor console (its terminal
// on the camera; standard output where no console runs), as the other consoles print.
void console(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace csflash
