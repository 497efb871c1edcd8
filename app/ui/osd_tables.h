// The display layer's generated tables (made by tools/scenegen's osdtables from the scene
// descriptions in gui/scenes): the object-path rows, the frame-label rows, the three id
// lists of digit cells and the English UI texts.
//
// Object-path row n is at kOsdPathText + kOsdPathOffsets[n]: empty, a whole path starting
// with "_" (a scene root), or a scene-root index byte r (1-31) followed by the path below
// kOsdRoots[r]. Id lists are runs of cell ids, each run ended by 0xFFFFFFFF, and a list
// ends with one more 0xFFFFFFFF.
#pragma once

#include <cstdint>

constexpr uint32_t OSD_OBJECT_ROWS = 24625;
constexpr uint32_t OSD_LABEL_ROWS = 4742;
constexpr uint32_t OSD_STRING_ROWS = 2272;

extern const char* const kOsdRoots[32];
extern const char kOsdPathText[];
extern const uint32_t kOsdPathOffsets[OSD_OBJECT_ROWS];
extern const char kOsdLabelText[];
extern const uint32_t kOsdLabelOffsets[OSD_LABEL_ROWS];
extern const uint32_t kOsdIdList0[];
extern const uint32_t kOsdIdList1[];
extern const uint32_t kOsdIdList2[];
extern const uint16_t* const kOsdStringsEnglish[OSD_STRING_ROWS];
