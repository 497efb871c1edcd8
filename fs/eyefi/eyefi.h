// The wireless-card layer (Eye-Fi cards): so far the test that recognises such a card from
// its identification, which the file manager runs at every mount.
#pragma once

#include <cstdint>

// 1 when the one-byte backup-store item 0xD0000 can be read and is 0, and the five bytes
// (identification bytes 11, 10, 9, 8 and 7, in that order) are "EYEFI"; else 0.
int32_t EyeFi_IsEyeFiId(const uint8_t id[5]);
