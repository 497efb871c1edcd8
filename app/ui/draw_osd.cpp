/*
 * Draws and moves on-screen display objects in a QvEngine movie. A caller names an object by
 * numeric id; the id becomes a dotted path, the path is looked up below a root, and the object
 * found is shown, hidden, placed, scaled or sent to a label or frame. Ids come from fixed tables
 * or from texts registered at run time. The blink list, timers, cached places and path buffer are
 * plain file-level state without locks; only the DDS callback is atomic. Return conventions
 * differ: DRAW_OSD_DrawObject and the osd helpers answer 0 for success, whereas goto_movie,
 * show_object and hide_object answer 1.
 */
#include "app/ui/draw_osd.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/cmn.h"
#include "app/extif/extif_ops.h"
#include "app/sys/sys_rtc.h"
#include "app/ui/draw_osd_internal.h"
#include "app/ui/osd_tables.h"

namespace {

constexpr uint32_t kDdsDataTypeFirst = 1;
constexpr uint32_t kDdsDataTypeSecond = 2;
// DRAW_OSD_DrawObject takes these two ids for the blink list only and returns before it would draw
// them.
constexpr uint32_t kReclvnRoot = 12918;
constexpr uint32_t kSandglassRoot = 17901;

uint32_t s_text_mode = 0;
// Written by the application task, read by the EXTIF notification thread.
std::atomic<DrawOsdDdsCallback> s_dds_callback{nullptr};
uint32_t s_dds_type = 0;
uint32_t s_dds_value = 0;

// Accepts 1 to 14 and 47 to 50. Refusing 0 matters, because DRAW_OSD_DdsCheck takes a stored type
// of 0 as "no state set".
bool dds_type_valid(uint32_t type) { return (type >= 1 && type <= 14) || (type >= 47 && type <= 50); }

int32_t forward_dds(uint32_t type, uint32_t word0, uint32_t word1) {
    // Loaded once into a local so that the null test and the call use the same pointer, even if
    // the application task clears the callback in between.
    DrawOsdDdsCallback callback = s_dds_callback.load();
    return callback != nullptr ? callback(type, word0, word1) : 0;
}
// The registered function receives only the two data words, so there is one wrapper per data type
// to put the type back in front of them.
int32_t forward_dds_first(uint32_t word0, uint32_t word1) { return forward_dds(kDdsDataTypeFirst, word0, word1); }
int32_t forward_dds_second(uint32_t word0, uint32_t word1) { return forward_dds(kDdsDataTypeSecond, word0, word1); }

// ---- registries ----------------------------------------------------------------------------------

struct Registry {
    // Array of separately allocated copies. Growing may move the array but not the texts, so a
    // pointer already handed out for a registered id stays valid.
    char** entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};
Registry s_paths, s_labels;
// Shared result buffer of DRAW_OSD_GetPath for table ids. The next such lookup overwrites it, so a
// caller that needs a path longer must copy it.
char s_expanded[128];

// The index of the new copy, or -1 when memory for the array or the copy cannot be had
// (the registry is left as it was).
int64_t register_text(Registry* r, const char* text, uint32_t limit) {
    if (text == nullptr || r->count >= limit) return -1;
    if (r->entries == nullptr) {
        auto* first = static_cast<char**>(std::calloc(100, sizeof(char*)));
        if (first == nullptr) return -1;
        r->entries = first;
        r->capacity = 100;
    }
    if (r->count + 1 > r->capacity) {
        // Reached only when count equals capacity, so this doubles the array: 100 entries grow to
        // 200, then to 400. The result goes to a temporary first, because a failed realloc leaves
        // the old array allocated and still in use.
        uint32_t grown = 2 * r->count;
        auto* bigger = static_cast<char**>(std::realloc(r->entries, grown * sizeof(char*)));
        if (bigger == nullptr) return -1;
        r->entries = bigger;
        r->capacity = grown;
    }
    size_t n = std::strlen(text);
    // One byte more than the text and its terminator need, so that every copy ends in two zero
    // bytes.
    auto* copy = static_cast<char*>(std::malloc(n + 2));
    if (copy == nullptr) return -1;
    std::memcpy(copy, text, n + 1);
    copy[n + 1] = 0;
    r->entries[r->count] = copy;
    // Returns the index of the new entry and only then counts it, so a failure on the way here
    // leaves count unchanged.
    return r->count++;
}

// Appends at most what the 127 characters of the buffer still hold.
void append_bounded(size_t* at, const char* text) {
    while (*text != 0 && *at < sizeof s_expanded - 1) s_expanded[(*at)++] = *text++;
    s_expanded[*at] = 0;
}

// ---- colours, blink list, timers, caches ---------------------------------------------------------

struct ColourRow {
    uint32_t code;
    uint32_t rgb;
};
// Codes 8, 10 and 13 have no row, so DRAW_OSD_GetColour fails for them. Code 0 has one, but the
// drawing functions take colour 0 as "leave the colour alone" and do not look it up.
constexpr ColourRow kColours[] = {{0, 0xFFFFFF},  {1, 0xFFFFFF},  {2, 0x000000},  {3, 0xFF6800},  {4, 0x401A00},
                                  {5, 0xBFBFBF},  {6, 0xFFFF00},  {7, 0x808080},  {9, 0x808080},  {11, 0x00FF00},
                                  {12, 0xFF0000}, {14, 0x000000}, {15, 0x999999}, {16, 0x555555}, {17, 0x555566},
                                  {18, 0x000000}};

struct BlinkEntry {
    // Kept from tick to tick and used for a fresh lookup each time. Remove the entry, or add it
    // again with the new root, before the old root stops being valid.
    QvEngineObject* root;
    uint32_t object_id;
};
constexpr uint32_t kBlinkMax = 10;
// The phase flips once more than this many counter units have elapsed, that is from 250000 on.
constexpr uint32_t kBlinkCounts = 249999;
BlinkEntry s_blink[kBlinkMax];
uint32_t s_blink_count = 0;
// Passed unchanged as the mode of DRAW_OSD_ObjectCommand: 1 shows the object and 0 falls to its
// default case, which hides it.
uint16_t s_blink_phase = 0;
uint32_t s_blink_changed = 0;

// A slot with both fields zero is idle; DRAW_OSD_TimerExpired puts a slot back to that state after
// reporting it once.
struct IntervalTimer {
    uint32_t start;
    uint32_t duration;
};
constexpr uint32_t kTimerSlots = 6;
IntervalTimer s_timers[kTimerSlots];

// Set once the shifts have been read and limited; DRAW_OSD_ResetDisplayOffset clears it to force a
// new reading.
bool s_offset_valid = false;
int16_t s_offset_x = 0, s_offset_y = 0;

// The menu bar has one fixed path, so a single cache is enough and it needs no key.
osd::PlaceCache s_menu_scroll;
// The place of each scroll bar's thumb as first drawn, by the thumb's path (a path registered
// again names the same thumb): the screens' bars differ in place and height, and a thumb is
// placed by its own bar alone. A table that is full lets its oldest thumb go.
struct ThumbPlace {
    std::string path;
    osd::PlaceCache place;
};
constexpr size_t kThumbPlaces = 32;
ThumbPlace s_thumbs[kThumbPlaces];
size_t s_thumbs_used = 0;
// The pointer leads into s_thumbs. A later call on a full table shifts the rows, so use it at once
// and do not store it.
osd::PlaceCache* thumb_place(const char* path) {
    // The key is a copy because path usually points to the shared buffer of DRAW_OSD_GetPath,
    // whose content changes with the next lookup.
    const std::string key = path != nullptr ? path : "";
    for (size_t i = 0; i < s_thumbs_used; ++i)
        if (s_thumbs[i].path == key) return &s_thumbs[i].place;
    if (s_thumbs_used == kThumbPlaces) {
        // Rows stay in order of insertion, so dropping row 0 drops the oldest. The ranges overlap,
        // which is fine for a forward move to a lower address.
        std::move(s_thumbs + 1, s_thumbs + kThumbPlaces, s_thumbs);
        --s_thumbs_used;
    }
    s_thumbs[s_thumbs_used] = ThumbPlace{key, osd::PlaceCache{}};
    return &s_thumbs[s_thumbs_used++].place;
}

// Every scene object is resolved below its root's scenario root.
QvEngineObject* find_path(QvEngineObject* root, const char* path) {
    // Covers the null that DRAW_OSD_GetPath gives for an unknown id, so callers can pass its
    // result straight in.
    if (root == nullptr || path == nullptr || *path == 0) return nullptr;
    return QvEngineMovie_findObject(root, path);
}

// Keeps the sign of v and limits its size to size + |v| - 16, and to bound at most. With v = -20,
// size = 8 and bound = 16, d is 12 and the result is -12; with bound = 2 it is -2. With v = 5 and
// size = 8, d is -3 and the result is 0.
int16_t limit_offset(int16_t v, uint16_t size, int16_t bound) {
    if (v == 0) return 0;
    int16_t magnitude = static_cast<int16_t>(v < 0 ? -v : v);
    int16_t d = static_cast<int16_t>(size + magnitude - 16);
    if (d <= 0) return 0;
    int16_t m = d < bound ? d : bound;
    return v < 0 ? static_cast<int16_t>(-m) : m;
}

// Reads the shifts on the first call and answers from the cache afterwards. A failed reading gives
// 0, 0 and status 1 and is not cached, so the next call asks again.
int32_t display_offset(int16_t* x, int16_t* y) {
    if (!s_offset_valid) {
        ExtifAfIslandShift area{};
        if (EXTIF_DRAW_GetAfIslandShift(&area) != 0) {
            *x = *y = 0;
            return 1;
        }
        s_offset_x = limit_offset(area.adj_shift_x, area.max_shift_x, 16);
        s_offset_y = limit_offset(area.adj_shift_y, area.max_shift_y, 2);
        s_offset_valid = true;
    }
    *x = s_offset_x;
    *y = s_offset_y;
    return 0;
}

// The thumb's first place is kept for every later bar of the same operation; without it
// (its movie not yet on stage) the thumb is left where it is.
void scroll_bar(osd::PlaceCache* cache, QvEngineObject* thumb, uint32_t total, uint32_t first, uint32_t last) {
    if (!osd::place_of(cache, thumb)) return;
    // Both ends are included: rows 5 to 9 are five visible rows. Callers refuse last < first
    // beforehand, as the unsigned subtraction would wrap.
    uint32_t visible = last - first + 1;
    // Everything fits, or there is nothing to list: the thumb goes back to its first place at full
    // scale. This branch also keeps a total of 0 away from the divisions below.
    if (total == visible || total == 0) {
        QvEngineObjectEntity_setPosition(thumb, cache->x, cache->y);
        QvEngineObjectEntity_setScale(thumb, 0x10000, 0x10000);
        return;
    }
    // The visible share as a 16.16 factor: 5 of 20 rows give 0x4000, a quarter of the thumb's full
    // height. The shift is done in 64 bits so that large row counts do not overflow.
    int32_t scale_y = static_cast<int32_t>((static_cast<int64_t>(visible) << 16) / total);
    int32_t height = cache->bounds[3] << 16;
    // The share of rows above the first visible one, applied to the full height. With 20 rows,
    // first = 5 and a height of 200, the thumb lies at 50. The product needs 64 bits: a height of
    // 200 in 16.16 times 170 already exceeds the 32-bit range.
    int32_t y = static_cast<int32_t>(static_cast<int64_t>(first) * height / total);
    QvEngineObjectEntity_setPosition(thumb, cache->x, y);
    QvEngineObjectEntity_setScale(thumb, 0x10000, scale_y);
}

// The integer parts of the object's 16.16 screen position into out[0], out[1].
int32_t screen_position(QvEngineObject* object, int16_t* out) {
    int32_t x = 0, y = 0;
    if (QvEngineObject_getScreenPosition(object, &x, &y) < 0) return 1;
    out[0] = static_cast<int16_t>(x >> 16);
    out[1] = static_cast<int16_t>(y >> 16);
    return 0;
}

// The width and height of the object's bounds into out[2], out[3].
int32_t bounds_of(QvEngineObject* object, int16_t* out) {
    int32_t bounds[4] = {0, 0, 0, 0};
    if (QvEngineObjectEntity_getBounds(object, bounds) < 0) return 1;
    out[2] = static_cast<int16_t>(bounds[2]);
    out[3] = static_cast<int16_t>(bounds[3]);
    return 0;
}

// Common body of the goto_movie functions, with tag naming the caller in the log. Returns 1 when
// the label was reached and 0 after logging a failure. It moves the movie only and does not
// prepare or show the object.
int32_t menu_goto(QvEngineObject* root, uint32_t object_id, const char* label, const char* tag) {
    const char* path = DRAW_OSD_GetPath(object_id);
    QvEngineObject* object = find_path(root, path);
    QvEngineObject* movie = QvEngineObject_getMovie(object);
    if (path == nullptr || label == nullptr || movie == nullptr) {
        std::printf("%s error %p %p %p\n", tag, static_cast<const void*>(path), static_cast<const void*>(label),
                    static_cast<void*>(object));
        return 0;
    }
    if (QvEngineObjectEntity_gotoLabelOnDemand(movie, label) < 0) {
        std::printf("%s: label not found: %s = %s\n", tag, path, label);
        return 0;
    }
    return 1;
}

}  // namespace

// ---- shared helpers of the layer -----------------------------------------------------------------

namespace osd {

// Resolves a part below an object by joining the two paths. A joined path that does not fit gives
// null, so a shortened path can never match some other object.
QvEngineObject* child(QvEngineObject* root, uint32_t object_id, const char* below) {
    const char* path = DRAW_OSD_GetPath(object_id);
    if (path == nullptr || root == nullptr) return nullptr;
    char full[256];
    if (!path_format(full, sizeof full, "%s.%s", path, below)) return nullptr;
    return QvEngineMovie_findObject(root, full);
}

bool path_format(char* out, size_t size, const char* format, ...) {
    if (size == 0) return false;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(out, size, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs without its terminator, so n equal to size
    // is already one character too long. On failure the buffer is emptied instead of keeping a cut
    // text.
    if (n >= 0 && static_cast<size_t>(n) < size) return true;
    out[0] = '\0';
    return false;
}

int32_t goto_named(QvEngineObject* object, const char* label) {
    QvEngineObject* movie = QvEngineObject_getMovie(object);
    if (movie == nullptr || label == nullptr) return 1;
    return QvEngineObjectEntity_gotoLabelOnDemand(movie, label) < 0 ? 1 : 0;
}

// Prepares the object, then sets the colour, then goes to the label. A null or empty label means
// the object is only shown, which counts as success. If the colour fails, the label is skipped but
// the object stays prepared.
int32_t show_named(QvEngineObject* object, const char* label, uint32_t colour) {
    if (object == nullptr) return 1;
    QvEngineObjectEntity_prepareAncestors(object);
    QvEngineObjectEntity_prepareTree(object);
    if (colour != 0) {
        uint32_t rgb = 0;
        if (DRAW_OSD_GetColour(colour, &rgb) != 0 || QvEngineObjectEntity_setColor(object, rgb) < 0) return 1;
    }
    return label != nullptr && *label != 0 ? goto_named(object, label) : 0;
}

int32_t draw_named(QvEngineObject* root, uint32_t object_id, const char* label) {
    return show_named(DRAW_OSD_FindObject(root, object_id), label, 0);
}

int32_t draw_named_path(QvEngineObject* root, uint32_t object_id, const char* below, const char* label) {
    return show_named(child(root, object_id, below), label, 0);
}

int32_t hide(QvEngineObject* object) { return object != nullptr && QvEngineObjectEntity_hide(object) >= 0 ? 0 : 1; }

// Reverse of DRAW_OSD_GetPath for the fixed table; paths registered at run time are not searched.
// Returns 0 when nothing matches, and for that reason the search starts at row 1.
uint32_t id_of(const char* path) {
    if (path == nullptr || *path == 0) return 0;
    // A row below a scene root is the root's index byte and the rest of the path.
    for (uint32_t r = 1; r < 32; ++r) {
        size_t n = std::strlen(kOsdRoots[r]);
        // The character after the root must be a dot, or the path must be the root itself.
        // Otherwise a root "a.b" would also claim the path "a.bc.d".
        if (std::strcmp(path, kOsdRoots[r]) != 0 && (std::strncmp(path, kOsdRoots[r], n) != 0 || path[n] != '.')) continue;
        for (uint32_t id = 1; id < OSD_OBJECT_ROWS; ++id) {
            const char* row = kOsdPathText + kOsdPathOffsets[id];
            // A scene root is stored in full, so the whole path is compared. Below it a row holds
            // the root's index byte and the remainder: for root "a.b" and path "a.b.c.d", the text
            // after that byte must be "c.d".
            if (path[n] == 0 ? std::strcmp(row, path) == 0
                             : static_cast<uint8_t>(row[0]) == r && std::strcmp(row + 1, path + n + 1) == 0)
                return id;
        }
        return 0;
    }
    return 0;
}

QvEngineObject* at(QvEngineObject* root, const char* path) { return find_path(root, path); }

// Fills the cache the first time it succeeds and leaves it alone afterwards, so later moves of the
// part do not change what counts as its first place. On failure the cache stays invalid and the
// next call tries again.
bool place_of(PlaceCache* cache, QvEngineObject* part) {
    if (cache->valid) return true;
    int32_t x = 0, y = 0, bounds[4] = {0, 0, 0, 0};
    if (part == nullptr || QvEngineObjectEntity_getPosition(part, &x, &y) < 0 || QvEngineObjectEntity_getBounds(part, bounds) < 0)
        return false;
    cache->x = x;
    cache->y = y;
    std::memcpy(cache->bounds, bounds, sizeof bounds);
    cache->valid = true;
    return true;
}

}  // namespace osd

int32_t DRAW_OSD_Init(int32_t value) { return value; }

int32_t DRAW_OSD_SetTextMode(uint32_t mode) {
    if (mode > DRAW_OSD_TEXT_MODE_MAX) return 1;
    s_text_mode = mode;
    DRAW_OSD_SelectFont(mode);
    return 0;
}

uint32_t DRAW_OSD_GetTextMode() { return s_text_mode; }

// ---- frame buffers -------------------------------------------------------------------------------

int32_t DRAW_OSD_DispRequest(const DrawOsdDispReq* record) {
    // Buffers are numbered from 1; the check keeps (buffer - 1) below at 0 or 1.
    if (record == nullptr || (record->buffer != 1 && record->buffer != 2)) return 1;
    CmnCnfData area{};
    CMN_GetConfData(CNF_FRAME_BUFFER, &area);
    if (area.logical == nullptr) return 1;
    uint8_t* osd = area.logical + (record->buffer - 1) * DRAW_OSD_BUFFER_BYTES;
    // The whole buffer must lie inside the configured area, not just its first byte, before its
    // address is passed on.
    if (!CMN_ConfRangeValid(CNF_FRAME_BUFFER, reinterpret_cast<uintptr_t>(osd), DRAW_OSD_BUFFER_BYTES)) return 1;
    ExtifDispOsdReq request{0, osd, record->draw, nullptr};
    return EXTIF_DRAW_DispOsd(&request);
}

int32_t DRAW_OSD_SelectOsdPlaneEx(uint32_t plane, uint32_t mode) {
    // 0xFF marks a mode outside 0 to 3 and is refused before any request is made.
    uint32_t code = mode == 1 ? 8 : mode == 2 ? 9 : mode == 3 ? 7 : mode == 0 ? 0 : 0xFF;
    if (code == 0xFF) return 1;
    CmnCnfData area{};
    CMN_GetConfData(CNF_FRAME_BUFFER, &area);
    // Planes 1 and 2 are the two consecutive buffers. Any other plane number sends a null start
    // address with the request, as does an area without a logical address.
    uint8_t* start = plane == 1 ? area.logical : plane == 2 && area.logical != nullptr ? area.logical + DRAW_OSD_BUFFER_BYTES : nullptr;
    ExtifDispOsdReq request{0, start, code, nullptr};
    return EXTIF_DRAW_DispOsd(&request) == 0 ? 0 : 1;
}

int32_t DRAW_OSD_SelectOsdPlane(uint32_t plane) { return DRAW_OSD_SelectOsdPlaneEx(plane, 0); }

// ---- registry and lookup -------------------------------------------------------------------------

const char* DRAW_OSD_GetPath(uint32_t object_id) {
    // The order of the two tests matters: the subtraction is unsigned and would wrap for smaller
    // ids. A registered id returns its own stored copy, not the shared buffer.
    if (object_id >= DRAW_OSD_REGISTERED_ID && object_id - DRAW_OSD_REGISTERED_ID < s_paths.count)
        return s_paths.entries[object_id - DRAW_OSD_REGISTERED_ID];
    if (object_id >= OSD_OBJECT_ROWS) return nullptr;
    const char* row = kOsdPathText + kOsdPathOffsets[object_id];
    size_t at = 0;
    s_expanded[0] = 0;
    // A row starting with '_' is a complete path and an empty row stays empty. In any other row
    // the first byte is an index into kOsdRoots and the rest is the path below that root.
    if (row[0] == 0 || row[0] == '_') {
        append_bounded(&at, row);
    } else {
        auto r = static_cast<uint8_t>(row[0]);
        // Only 32 roots exist, so a larger index byte adds nothing instead of reading past the
        // table.
        append_bounded(&at, r < 32 ? kOsdRoots[r] : "");
        append_bounded(&at, ".");
        append_bounded(&at, row + 1);
    }
    return s_expanded;
}

const char* DRAW_OSD_GetLabel(uint16_t label_id) {
    // Tested before the fixed table, in the same way as for paths. The uint16_t operands are
    // promoted to int, which is why count is cast to a signed type for the comparison.
    if (label_id >= DRAW_OSD_REGISTERED_LABEL && label_id - DRAW_OSD_REGISTERED_LABEL < static_cast<int32_t>(s_labels.count))
        return s_labels.entries[label_id - DRAW_OSD_REGISTERED_LABEL];
    if (label_id >= OSD_LABEL_ROWS) return nullptr;
    return kOsdLabelText + kOsdLabelOffsets[label_id];
}

// Searches the fixed table only, not labels registered at run time. The answer 0 means "not
// found", and drawing with label 0 shows an object without moving it to a label.
uint16_t DRAW_OSD_FindLabel(const char* name) {
    if (name == nullptr || *name == 0) return 0;
    for (uint32_t id = 1; id < OSD_LABEL_ROWS; ++id)
        if (std::strcmp(kOsdLabelText + kOsdLabelOffsets[id], name) == 0) return static_cast<uint16_t>(id);
    return 0;
}

uint32_t DRAW_OSD_RegisterPath(const char* text) {
    // The limit stops the count before base plus index could reach 0xFFFFFFFF, so ids do not wrap
    // round to small numbers. Registering the same text twice gives two ids.
    int64_t index = register_text(&s_paths, text, 0xFFFFFFFFu - DRAW_OSD_REGISTERED_ID);
    return index < 0 ? DRAW_OSD_REGISTER_FAILED : DRAW_OSD_REGISTERED_ID + static_cast<uint32_t>(index);
}

uint16_t DRAW_OSD_RegisterLabel(const char* text) {
    // 50000 + n stays below 0xFFFF, which hides.
    int64_t index = register_text(&s_labels, text, 0xFFFF - DRAW_OSD_REGISTERED_LABEL);
    return index < 0 ? DRAW_OSD_LABEL_HIDE : static_cast<uint16_t>(DRAW_OSD_REGISTERED_LABEL + index);
}

void DRAW_OSD_DumpRegistered() {
    std::printf("Registered Path = %d:\n", static_cast<int>(s_paths.count));
    // The number printed is the index; the id to draw with is DRAW_OSD_REGISTERED_ID plus that
    // index. Labels below work the same way with their own base.
    for (uint32_t i = 0; i < s_paths.count; ++i) std::printf("\t%03d: %s\n", static_cast<int>(i), s_paths.entries[i]);
    std::printf("\n");
    std::printf("Registered Label = %d:\n", static_cast<int>(s_labels.count));
    for (uint32_t i = 0; i < s_labels.count; ++i) std::printf("\t%03d: %s\n", static_cast<int>(i), s_labels.entries[i]);
}

const uint32_t* DRAW_OSD_IdList(uint32_t kind) {
    switch (kind) {
    case 0: return kOsdIdList0;
    case 1: return kOsdIdList1;
    case 2: return kOsdIdList2;
    default: return nullptr;
    }
}

// Returns a pointer into the table, so the caller can read on through the rest of the run. A
// single terminator is stepped over; a second one in a row, or one in the very first place, ends
// the search.
const uint32_t* DRAW_OSD_FindInIdList(const uint32_t* table, uint32_t object_id) {
    if (table == nullptr || object_id == DRAW_OSD_ID_END) return nullptr;
    // Runs end with one terminator, the list with two.
    for (const uint32_t* p = table; !(p[0] == DRAW_OSD_ID_END && (p == table || p[-1] == DRAW_OSD_ID_END)); ++p)
        if (*p == object_id) return p;
    return nullptr;
}

// A value that is missing, a null array and a match at the first place all give 0, so callers
// cannot tell these cases apart from the result.
uint32_t DRAW_OSD_IndexOf(int32_t value, uint32_t count, const int32_t* array) {
    if (array == nullptr) return 0;
    for (uint32_t i = 0; i < count; ++i)
        if (array[i] == value) return i;
    return 0;
}

uint32_t DRAW_OSD_IndexOfByte(uint8_t value, uint32_t count, const uint8_t* array) {
    if (array == nullptr) return 0;
    for (uint32_t i = 0; i < count; ++i)
        if (array[i] == value) return i;
    return 0;
}

QvEngineObject* DRAW_OSD_FindObject(QvEngineObject* root, uint32_t object_id) {
    return find_path(root, DRAW_OSD_GetPath(object_id));
}

// ---- object operations ---------------------------------------------------------------------------

int32_t DRAW_OSD_GetColour(uint32_t code, uint32_t* rgb) {
    for (const ColourRow& r : kColours)
        if (r.code == code) {
            // rgb may be null when a caller only wants to know whether the code exists.
            if (rgb != nullptr) *rgb = r.rgb;
            return 0;
        }
    return 1;
}

// Shows the object and optionally colours it and moves it to a label. Label DRAW_OSD_LABEL_HIDE
// hides it instead, before any colour or label work, and label 0 leaves its movie where it is.
int32_t DRAW_OSD_DrawObjectByPath(QvEngineObject* root, const char* path, uint16_t label_id, uint32_t colour) {
    QvEngineObject* object = find_path(root, path);
    if (object == nullptr) return 1;
    if (label_id == DRAW_OSD_LABEL_HIDE) {
        QvEngineObjectEntity_hide(object);
        return 0;
    }
    QvEngineObjectEntity_prepareAncestors(object);
    QvEngineObjectEntity_prepareTree(object);
    if (colour != 0) {
        uint32_t rgb = 0;
        if (DRAW_OSD_GetColour(colour, &rgb) != 0 || QvEngineObjectEntity_setColor(object, rgb) < 0) return 1;
    }
    if (label_id == 0) return 0;
    QvEngineObject* movie = QvEngineObject_getMovie(object);
    const char* label = DRAW_OSD_GetLabel(label_id);
    if (movie == nullptr || label == nullptr) return 1;
    return QvEngineObjectEntity_gotoLabelOnDemand(movie, label) < 0 ? 1 : 0;
}

// Frame counterpart of the label functions: 0xFFFF hides the object, 0 only shows and colours it,
// and any other number is the frame to go to.
int32_t DRAW_OSD_GotoFrameByPath(QvEngineObject* root, const char* path, uint32_t frame, uint32_t colour) {
    QvEngineObject* object = find_path(root, path);
    if (object == nullptr) return 1;
    if (frame == 0xFFFF) {
        QvEngineObjectEntity_hide(object);
        return 0;
    }
    int32_t rc = osd::show_named(object, nullptr, colour);
    if (rc != 0 || frame == 0) return rc;
    QvEngineObject* movie = QvEngineObject_getMovie(object);
    return movie != nullptr && QvEngineObjectEntity_gotoFrameOnDemand(movie, frame) >= 0 ? 0 : 1;
}

int32_t DRAW_OSD_GotoLabelNameByPath(QvEngineObject* root, const char* path, const char* label, uint32_t colour) {
    QvEngineObject* object = find_path(root, path);
    if (object == nullptr) return 1;
    return osd::show_named(object, label, colour);
}

// Adds the object to the blink list first when asked, then draws it. For an object that is drawn,
// the drawing result replaces that of the blink list, so a full list goes unreported.
int32_t DRAW_OSD_DrawObject(const DrawOsdItemReq* request) {
    if (request == nullptr) return 1;
    int32_t answer = 1;
    if (request->blink == 1) answer = DRAW_OSD_BlinkAdd(request->root, request->object_id);
    // For these two ids the result is 0 only when a new blink entry was made; it is 1 without a
    // blink request.
    if (request->object_id == kReclvnRoot || request->object_id == kSandglassRoot) return answer;
    const char* path = DRAW_OSD_GetPath(request->object_id);
    if (path == nullptr) return 1;
    return DRAW_OSD_DrawObjectByPath(request->root, path, request->label_id, request->colour);
}

int32_t DRAW_OSD_DrawObjectLabel(QvEngineObject* root, uint32_t object_id, uint16_t label_id) {
    if (root == nullptr) return 1;
    DrawOsdItemReq request{root, object_id, label_id, 0, 0};
    return DRAW_OSD_DrawObject(&request);
}

// Like DRAW_OSD_DrawObject but without the blink list, and without the exception for the two root
// ids.
int32_t DRAW_OSD_DrawObjectPlain(const DrawOsdItemReq* request) {
    if (request == nullptr || request->root == nullptr) return 1;
    const char* path = DRAW_OSD_GetPath(request->object_id);
    if (path == nullptr) return 1;
    return DRAW_OSD_DrawObjectByPath(request->root, path, request->label_id, request->colour);
}

int32_t DRAW_OSD_ObjectCommand(const DrawOsdCommandReq* request) {
    if (request == nullptr || request->object_id >= DRAW_OSD_STATIC_IDS) return 1;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->object_id);
    if (object == nullptr) return 1;
    switch (request->mode) {
    case 1: QvEngineObjectEntity_show(object); break;
    case 2: QvEngineObjectEntity_prepareAncestors(object); break;
    case 3: QvEngineObjectEntity_prepareTree(object); break;
    case 4: QvEngineObjectEntity_hideTree(object); break;
    // Mode 0 and every unlisted mode hide the object; the blink phase 0 depends on this.
    default: QvEngineObjectEntity_hide(object); break;
    }
    return 0;
}

// Moves the object's movie to a label without preparing the object first, unlike
// DRAW_OSD_DrawObjectByPath. Label 0 succeeds without doing anything, provided the object exists.
int32_t DRAW_OSD_SetObjectText(QvEngineObject* root, uint32_t object_id, uint16_t label_id) {
    QvEngineObject* object = DRAW_OSD_FindObject(root, object_id);
    if (object == nullptr) return 1;
    if (label_id == 0) return 0;
    QvEngineObject* movie = QvEngineObject_getMovie(object);
    const char* label = DRAW_OSD_GetLabel(label_id);
    if (movie == nullptr || label == nullptr) return 1;
    return QvEngineObjectEntity_gotoLabelOnDemand(movie, label) < 0 ? 1 : 0;
}

// The only effect is to hide the object's tree; nothing is redrawn or refreshed here.
int32_t DRAW_OSD_UpdateObject(const DrawOsdObjectReq* request) {
    if (request == nullptr || request->object_id >= DRAW_OSD_STATIC_IDS) return 1;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->object_id);
    if (object == nullptr) return 1;
    return QvEngineObjectEntity_hideTree(object) < 0 ? 1 : 0;
}

int32_t DRAW_OSD_SetPosition(const DrawOsdPositionReq* request) {
    if (request == nullptr || request->object_id >= DRAW_OSD_STATIC_IDS) return 1;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->object_id);
    if (object == nullptr) return 1;
    QvEngineObjectEntity_prepareAncestors(object);
    // Whole units become 16.16 fixed point, so 3 is passed as 196608. Multiplying works for
    // negative coordinates as well.
    return QvEngineObjectEntity_setPosition(object, request->x * 65536, request->y * 65536) < 0 ? 1 : 0;
}

void DRAW_OSD_ResetDisplayOffset() { s_offset_valid = false; }

// Places an object relative to the fixed point 156, 118, or 156, 156 when vertical is 1. The shift
// is added only when use_offset is 1, and a failed reading of it leaves the object where it was.
int32_t DRAW_OSD_SetCentredPosition(const DrawOsdCentreReq* request) {
    if (request == nullptr) return 1;
    int16_t x = 0, y = 0;
    if (request->use_offset == 1 && display_offset(&x, &y) != 0) return 1;
    if (request->zoom != 0) {
        // Zoom is in tenths, and clearing the lowest bit makes the result even. A shift of 7 at
        // zoom 15 gives 105 / 10 = 10; at zoom 10 it gives 7, which becomes 6, while -7 becomes
        // -8.
        x = static_cast<int16_t>((x * static_cast<int32_t>(request->zoom) / 10) & ~1);
        y = static_cast<int16_t>((y * static_cast<int32_t>(request->zoom) / 10) & ~1);
    }
    DrawOsdPositionReq position{request->root, request->object_id, static_cast<int16_t>(x + 156),
                                static_cast<int16_t>(y + (request->vertical == 1 ? 156 : 118))};
    return DRAW_OSD_SetPosition(&position);
}

// Writes the screen position to out[0] and out[1] and the size to out[2] and out[3], so out needs
// room for four values. If the bounds cannot be read, the position has already been written.
int32_t DRAW_OSD_GetRect(const DrawOsdRectReq* request) {
    if (request == nullptr || request->root == nullptr || request->out == nullptr ||
        request->object_id >= DRAW_OSD_STATIC_IDS)
        return 1;
    const char* path = DRAW_OSD_GetPath(request->object_id);
    if (path == nullptr) return 1;
    char scene[80];
    size_t n = 0;
    int dots = 0;
    for (; path[n] != 0 && n < sizeof scene - 1; ++n) {
        // Stops at the second dot, so scene holds the first two parts: "_qvroot.reclvn.LV_scale"
        // gives "_qvroot.reclvn". That object must be found before the full path is tried.
        if (path[n] == '.' && ++dots == 2) break;
        scene[n] = path[n];
    }
    scene[n] = 0;
    if (find_path(request->root, scene) == nullptr) return 1;
    QvEngineObject* object = find_path(request->root, path);
    if (object == nullptr || screen_position(object, request->out) != 0) return 1;
    return bounds_of(object, request->out);
}

int32_t DRAW_OSD_GetPosition(const DrawOsdRectReq* request, uint32_t frame) {
    if (request == nullptr || request->root == nullptr || request->out == nullptr ||
        request->object_id >= DRAW_OSD_STATIC_IDS)
        return 1;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->object_id);
    if (object == nullptr) return 1;
    // The frame is changed before measuring, so that position and size belong to that frame. The
    // movie is left there afterwards; frame 0 measures it as it stands.
    if (QvEngineObject* movie = QvEngineObject_getMovie(object); movie != nullptr && frame != 0)
        QvEngineObjectEntity_gotoFrameOnDemand(movie, frame);
    if (screen_position(object, request->out) != 0) {
        std::printf("[Draw]DRAW_OSD_GetPosition QvEngineObject_getScreenPosition Error\n");
        return 1;
    }
    return bounds_of(object, request->out);
}

int32_t DRAW_OSD_GetScreenPosition(const DrawOsdRectReq* request) {
    if (request == nullptr || request->out == nullptr) return 1;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->object_id);
    return object != nullptr ? screen_position(object, request->out) : 1;
}

int32_t DRAW_OSD_SetScale(const DrawOsdValueReq* request) {
    if (request == nullptr) return 1;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->object_id);
    if (object == nullptr) return 1;
    // Factors in 16.16: value 1 gives 91750 / 65536, about 1.4, value 2 gives 2.0 and everything
    // else 1.0.
    int32_t s = request->value == 1 ? 91750 : request->value == 2 ? 0x20000 : 0x10000;
    return QvEngineObjectEntity_setScale(object, s, s) < 0 ? 1 : 0;
}

int32_t DRAW_OSD_Rotate(const DrawOsdValueReq* request) {
    if (request == nullptr || request->object_id == 0) return 1;
    // The engine codes do not follow the angle: 180 maps to 3 and 270 to 2. Other angles become 4
    // and are refused before the lookup.
    uint32_t code = request->value == 0 ? 0 : request->value == 90 ? 1 : request->value == 180 ? 3 : request->value == 270 ? 2 : 4;
    if (code > 3) return 1;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->object_id);
    if (object == nullptr) return 1;
    QvEngineObjectEntity_prepareAncestors(object);
    return QvEngineObjectEntity_setScreenRotation(object, code) < 0 ? 1 : 0;
}

// Takes a free angle in whole units and converts it to 16.16, so 90 is passed as 5898240.
// DRAW_OSD_Rotate, by contrast, accepts four angles and sets the screen rotation.
int32_t DRAW_OSD_SetRotation(const DrawOsdValueReq* request) {
    if (request == nullptr) return 1;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->object_id);
    if (object == nullptr) return 1;
    QvEngineObjectEntity_prepareAncestors(object);
    return QvEngineObjectEntity_setRotation(object, static_cast<int32_t>(request->value) * 65536) < 0 ? 1 : 0;
}

int32_t DRAW_OSD_DrawFrame(const DrawOsdFrameReq* request) {
    if (request == nullptr || request->rect == nullptr) return 1;
    static const char* const kGroups[] = {"_qvroot.magni.Area",
                                          "_qvroot.reclvn.LV_scale",
                                          "_qvroot.reclvn.Frames.AspectFrame",
                                          "_qvroot.reclvn.Frames.FlexSpotFrame",
                                          "_qvroot.reclvn.Frames.ZoomWindow",
                                          "_qvroot.reclvn.Frames.ZoomMap",
                                          "_qvroot.reclvn.Frames.SpotCircle",
                                          "_qvroot.reclvn.Frames.FocusArea"};
    const char* path = DRAW_OSD_GetPath(request->object_id);
    bool known = false;
    // This comparison has to be finished before the edges are drawn, because osd::child calls
    // DRAW_OSD_GetPath again and may overwrite the text path points to.
    for (const char* g : kGroups) known = known || (path != nullptr && std::strcmp(path, g) == 0);
    const DrawOsdRect& r = *request->rect;
    if (!known || r.width < 4 || r.height < 4) return 1;
    struct Edge {
        const char* name;
        int32_t x, y, sx, sy;
    };
    // Scale factors for edge pieces counted as 4 units long: a width of 40 gives 10.0 in 16.16.
    // Sizes below 4 were refused above, so no factor falls below 1.0.
    int32_t w4 = (static_cast<int32_t>(r.width) << 16) / 4, h4 = (static_cast<int32_t>(r.height) << 16) / 4;
    // Right and Bottom start 4 units before the far side, so their thickness lies inside the
    // rectangle. Each edge is stretched along its length only and keeps scale 1.0 across.
    const Edge edges[] = {{"Left", r.x, r.y, 0x10000, h4},
                          {"Right", r.x + r.width - 4, r.y, 0x10000, h4},
                          {"Top", r.x, r.y, w4, 0x10000},
                          {"Bottom", r.x, r.y + r.height - 4, w4, 0x10000}};
    // The first failure ends the loop, and edges handled before it keep their new place.
    for (const Edge& e : edges) {
        QvEngineObject* o = osd::child(request->root, request->object_id, e.name);
        if (o == nullptr || QvEngineObjectEntity_prepareAncestors(o) < 0 ||
            QvEngineObjectEntity_setPosition(o, e.x * 65536, e.y * 65536) < 0 || QvEngineObjectEntity_setScale(o, e.sx, e.sy) < 0)
            return 1;
    }
    return 0;
}

int32_t DRAW_OSD_DrawScrollBar(const DrawOsdScrollReq* request) {
    QvEngineObject* thumb = request != nullptr ? DRAW_OSD_FindObject(request->root, request->thumb_id) : nullptr;
    if (thumb == nullptr || request->last < request->first) {
        std::printf("DRAW_OSD_DrawScrollBar error\n");
        return 1;
    }
    // Keyed by path and not by id, so two ids registered for the same path share one remembered
    // place.
    scroll_bar(thumb_place(DRAW_OSD_GetPath(request->thumb_id)), thumb, request->total, request->first, request->last);
    return 0;
}

// Answers 1 for success and 0 for failure, the reverse of DRAW_OSD_DrawScrollBar.
int32_t DRAW_OSD_DrawMenuLayer1ScrollBar(const DrawOsdMenuLayer* layer) {
    QvEngineObject* thumb =
        layer != nullptr ? find_path(layer->root, "_qvroot.new_menu.Layer1.VScrollBar.Inner") : nullptr;
    if (thumb == nullptr || layer->last < layer->first) {
        std::printf("DRAW_OSD_DrawMenuLayer1ScrollBar error\n");
        return 0;
    }
    scroll_bar(&s_menu_scroll, thumb, layer->total, layer->first, layer->last);
    return 1;
}

int32_t DRAW_OSD_DrawProgress(const DrawOsdProgressReq* request) {
    if (request == nullptr || request->total == 0 || request->done > request->total) return 1;
    // Rounds down: 1 of 3 gives 33. The end values are set directly, so 100 is shown when done
    // equals total.
    uint32_t percent = request->done == request->total ? 100 : request->done == 0 ? 0 : request->done * 100u / request->total;
    if (percent > 100) percent = 100;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->object_id);
    QvEngineObject* movie = QvEngineObject_getMovie(object);
    if (movie == nullptr) return 1;
    QvEngineObjectEntity_prepareAncestors(object);
    // Frames count from 1, so 0 percent is frame 1, 33 percent is frame 34 and 100 percent is
    // frame 101.
    return QvEngineObjectEntity_gotoFrameOnDemand(movie, percent + 1) < 0 ? 1 : 0;
}

int32_t DRAW_OSD_SetBitmapSwitch(const DrawOsdObjectReq* request) {
    if (request == nullptr) return 1;
    QvEngineObject* object = DRAW_OSD_FindObject(request->root, request->object_id);
    if (object == nullptr) return 1;
    const uintptr_t list[] = {114, 1, 1, 0};
    return QvEngineObjectEntity_setBitmapProperties(object, nullptr, list) == 0 ? 0 : 1;
}

// Works on an object already looked up and uses the plain gotoFrame call, not the on-demand one
// used by the path functions. Frame 0 is refused.
int32_t DRAW_OSD_GotoFrameOfObject(QvEngineObject* object, uint32_t frame) {
    QvEngineObject* movie = QvEngineObject_getMovie(object);
    if (frame == 0 || movie == nullptr) return 1;
    return QvEngineObjectEntity_gotoFrame(movie, frame) < 0 ? 1 : 0;
}

uint32_t DRAW_OSD_CurrentFrameOfObject(QvEngineObject* object) {
    QvEngineObject* movie = QvEngineObject_getMovie(object);
    // 0 stands for "no movie"; DRAW_OSD_GotoFrameOfObject refuses that number as a frame.
    return movie != nullptr ? QvEngineObjectEntity_currentFrame(movie) : 0;
}

// ---- blink list and timers -----------------------------------------------------------------------

int32_t DRAW_OSD_BlinkAdd(QvEngineObject* root, uint32_t object_id) {
    // An id appears at most once. Adding it again only replaces its root and returns 1, the same
    // value as for a full list, so 1 does not always mean that the object is not blinking.
    for (uint32_t i = 0; i < s_blink_count; ++i)
        if (s_blink[i].object_id == object_id) {
            s_blink[i].root = root;
            return 1;
        }
    if (s_blink_count >= kBlinkMax) return 1;
    s_blink[s_blink_count++] = BlinkEntry{root, object_id};
    return 0;
}

int32_t DRAW_OSD_BlinkRemove(uint32_t object_id) {
    for (uint32_t i = 0; i < s_blink_count; ++i)
        if (s_blink[i].object_id == object_id) {
            // Closes the gap and keeps the order of the rest. For the last entry the length is 0
            // and nothing is moved.
            std::memmove(&s_blink[i], &s_blink[i + 1], (s_blink_count - i - 1) * sizeof(BlinkEntry));
            --s_blink_count;
            return 0;
        }
    return 1;
}

void DRAW_OSD_BlinkClear() { s_blink_count = 0; }
uint32_t DRAW_OSD_BlinkCount() { return s_blink_count; }

// Sends one command to each entry. Failures do not stop the loop, and the value returned is that
// of the last entry, or 0 for an empty list.
int32_t DRAW_OSD_BlinkApply(uint16_t mode) {
    int32_t result = 0;
    for (uint32_t i = 0; i < s_blink_count; ++i) {
        DrawOsdCommandReq command{s_blink[i].root, s_blink[i].object_id, mode};
        result = DRAW_OSD_ObjectCommand(&command);
    }
    return result;
}

// Meant to be called repeatedly. The phase is applied on each call and not only when it flips, so
// an entry added between two flips takes the current phase on the next tick.
int32_t DRAW_OSD_BlinkTick() {
    if (s_blink_count == 0) return 0;
    if (sys_tc_elapsed(s_blink_changed) > kBlinkCounts) {
        s_blink_phase = s_blink_phase == 1 ? 0 : 1;
        sys_tc_get(&s_blink_changed);
    }
    return DRAW_OSD_BlinkApply(s_blink_phase);
}

int32_t DRAW_OSD_TimerStart(uint32_t slot, uint32_t duration) {
    if (slot >= kTimerSlots) return 1;
    // Starting a running slot again overwrites both fields, so the interval begins anew.
    s_timers[slot].duration = duration;
    sys_tc_get(&s_timers[slot].start);
    return 0;
}

// Returns 0 when the interval is over and 1 while it runs, for an idle slot or for a slot number
// out of range.
int32_t DRAW_OSD_TimerExpired(uint32_t slot) {
    if (slot >= kTimerSlots) return 1;
    IntervalTimer& t = s_timers[slot];
    if ((t.start == 0 && t.duration == 0) || sys_tc_elapsed(t.start) < t.duration) return 1;
    // Clearing the slot makes the report a single one: the next call sees an idle slot and returns
    // 1.
    t = IntervalTimer{};
    return 0;
}

int32_t DRAW_OSD_EngineStep() {
    // Rendering, and the afterRender step that follows it, take place only when the update asks
    // for them. DRAW_OSD_EngineUpdate runs the update alone and ignores its answer.
    if (QvEngine_update() == QV_UPDATE_RENDER) {
        QvEngine_render();
        QvEngine_afterRender();
    }
    return 0;
}

int32_t DRAW_OSD_EngineUpdate() {
    QvEngine_update();
    return 0;
}

// ---- menu family -----------------------------------------------------------------------------------

int32_t goto_movie(QvEngineObject* root, uint32_t object_id, uint16_t label_id) {
    return menu_goto(root, object_id, DRAW_OSD_GetLabel(label_id), "goto_movie");
}

int32_t goto_movie_direct(QvEngineObject* root, uint32_t object_id, const char* label) {
    return menu_goto(root, object_id, label, "goto_movie_direct");
}

// Two jumps in a row: the first goes to the label "INVALID" and its result is dropped, so only the
// second decides the return value. If "INVALID" does not exist, the first jump logs a line.
int32_t goto_movie_again(QvEngineObject* root, uint32_t object_id, const char* label) {
    goto_movie_direct(root, object_id, "INVALID");
    return goto_movie_direct(root, object_id, label);
}

// Reports an unknown id and an object that is not found with separate messages; both return 0.
int32_t show_object(QvEngineObject* root, uint32_t object_id) {
    const char* path = DRAW_OSD_GetPath(object_id);
    if (path == nullptr) {
        std::printf("show_object error: path not found: %d\n", static_cast<int>(object_id));
        return 0;
    }
    QvEngineObject* object = find_path(root, path);
    if (object == nullptr) {
        std::printf("show_object error: %s\n", path);
        return 0;
    }
    QvEngineObjectEntity_prepareAncestors(object);
    QvEngineObjectEntity_prepareTree(object);
    return 1;
}

int32_t hide_object(QvEngineObject* root, uint32_t object_id) {
    QvEngineObject* object = DRAW_OSD_FindObject(root, object_id);
    if (object == nullptr) {
        std::printf("showobject error\n");
        return 0;
    }
    QvEngineObjectEntity_hideTree(object);
    return 1;
}

// Quiet form of goto_movie: the same lookup and the same 1 for success, but no log line on
// failure.
int32_t DRAW_OSD_GotoLabel(QvEngineObject* root, uint32_t object_id, uint16_t label_id) {
    QvEngineObject* movie = QvEngineObject_getMovie(DRAW_OSD_FindObject(root, object_id));
    const char* label = DRAW_OSD_GetLabel(label_id);
    return movie != nullptr && label != nullptr && QvEngineObjectEntity_gotoLabelOnDemand(movie, label) >= 0 ? 1 : 0;
}

int32_t DRAW_OSD_ShowTree(QvEngineObject* root, uint32_t object_id) {
    QvEngineObject* object = DRAW_OSD_FindObject(root, object_id);
    if (object == nullptr) return 0;
    QvEngineObjectEntity_prepareAncestors(object);
    QvEngineObjectEntity_prepareTree(object);
    return 1;
}

int32_t DRAW_OSD_HideTree(QvEngineObject* root, uint32_t object_id) {
    QvEngineObject* object = DRAW_OSD_FindObject(root, object_id);
    return object != nullptr && QvEngineObjectEntity_hideTree(object) >= 0 ? 1 : 0;
}

// Returns 0 for success, unlike its neighbours. The ancestors are prepared in each case, the
// object's own tree only when subtree is 1.
int32_t DRAW_OSD_ShowAndGoto(QvEngineObject* root, uint32_t object_id, uint16_t label_id, uint32_t subtree) {
    QvEngineObject* object = DRAW_OSD_FindObject(root, object_id);
    if (object == nullptr) return 1;
    QvEngineObjectEntity_prepareAncestors(object);
    if (subtree == 1) QvEngineObjectEntity_prepareTree(object);
    if (label_id == 0) return 0;
    // Turns the 1 for success of DRAW_OSD_GotoLabel into the 0 used here.
    return DRAW_OSD_GotoLabel(root, object_id, label_id) == 1 ? 0 : 1;
}

// ---- direct print (DDS) state ----------------------------------------------------------------------

int32_t DRAW_OSD_SetDdsCallback(DrawOsdDdsCallback callback) {
    // Stored before the wrappers are registered, so a notification that arrives during
    // registration already finds it. Clearing does not unregister the wrappers; forward_dds then
    // answers 0 on its own.
    s_dds_callback.store(callback);
    if (callback == nullptr) {
        s_dds_type = 0;
        s_dds_value = 0;
        return 0;
    }
    int32_t result = EXTIF_DRAW_DdsSetCallback(kDdsDataTypeFirst, forward_dds_first);
    // If this first registration fails, the second is not tried, and the callback stays stored.
    if (result != 0) return result;
    return EXTIF_DRAW_DdsSetCallback(kDdsDataTypeSecond, forward_dds_second);
}

int32_t DRAW_OSD_SetDdsState(uint32_t type, uint32_t value) {
    // A refused type leaves the earlier state as it was.
    if (!dds_type_valid(type)) return 1;
    s_dds_type = type;
    s_dds_value = value;
    return 0;
}

uint32_t DRAW_OSD_GetDdsState() { return s_dds_type; }

// Only the third argument counts. The test against 0 keeps a query for type 0 from matching while
// no state is set.
int32_t DRAW_OSD_DdsCheck(uint32_t, uint32_t, uint32_t type) { return s_dds_type != 0 && type == s_dds_type ? 1 : 0; }
