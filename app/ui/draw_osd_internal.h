// Helpers the files of the display layer share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/ui/draw_osd.h"
#include "gui/qv_engine.h"

namespace osd {

// The object at `below` (a relative path) under the object of an id; null when missing.
QvEngineObject* child(QvEngineObject* root, uint32_t object_id, const char* below);
// Moves an object's movie to a label given by name: 0, or 1 when it is no movie or the
// engine refuses.
int32_t goto_named(QvEngineObject* object, const char* label);
// Shows an object with its hidden ancestors and its subtree, colours it (colour code, 0
// unchanged) and moves it to a named label (null: none): 0, or 1.
int32_t show_named(QvEngineObject* object, const char* label, uint32_t colour);
int32_t draw_named(QvEngineObject* root, uint32_t object_id, const char* label);
int32_t draw_named_path(QvEngineObject* root, uint32_t object_id, const char* below, const char* label);
int32_t hide(QvEngineObject* object);
// Draws a text request into an object found already (the request's root and id unused).
int32_t text_to(QvEngineObject* object, const DrawOsdTextReq* request);
// A text into the object at a full path: the request's fields with that object.
int32_t text_at(QvEngineObject* root, const char* path, const uint16_t* text, uint32_t colour, uint32_t horizontal,
                uint32_t vertical, uint32_t prop220);

// An object path from a format into `out`: true when it fits. A path that does not fit is
// not cut (a cut path can name another object): `out` is left empty, which names no
// object, and the answer is false.
bool path_format(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The static object id of a full path: 0 when no row names it. The rows are constant, so
// callers keep the answer.
uint32_t id_of(const char* path);
// The object at a full path below the root; null for a null root or path.
QvEngineObject* at(QvEngineObject* root, const char* path);

// The label id of the glyph "_0"; "_1" .. "_9" follow it.
constexpr uint16_t kGlyphDigits = 2375;

inline bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The id of a full path, looked up on the first call and kept in the caller's slot.
inline uint32_t cached_id(uint32_t* slot, const char* path) {
    if (*slot == 0) *slot = id_of(path);
    return *slot;
}

// A cached place of a moving part (a scroll-bar thumb): its position (16.16) and bounds
// as first read. Nothing is kept until both reads succeed, so that a part asked before
// its movie is on stage is read again later.
struct PlaceCache {
    bool valid = false;
    int32_t x = 0, y = 0;
    int32_t bounds[4] = {0, 0, 0, 0};
};
// True once the cache holds the part's place (read now when not yet).
bool place_of(PlaceCache* cache, QvEngineObject* part);

// ---- digits ------------------------------------------------------------------------------------

// The label id of a glyph of vocabulary C; 0 outside it.
uint16_t glyph_c_label(char c);
// The cell of a six-cell shutter run and of a four-cell aperture run at which the text of a
// layout label starts; -1 for another label.
int32_t shutter_layout_start(const char* label);
int32_t aperture_layout_start(const char* label);

// The index scroll bar's thumb in a bar of `height` pixels: its offset from the top and its
// height, for the page of `current`; false when there is no page to show.
bool index_thumb(uint32_t height, uint32_t total, uint32_t per_page, uint32_t current, uint32_t* offset,
                 uint32_t* thumb);

// ---- setting screens ---------------------------------------------------------------------------

// The screen of a title/soft-key position below "_qvroot.stg" (0-24); null for the play
// menu's positions (25-32), whose title is "_qvroot.app_playmenu.Title_text".
const char* screen_name(uint32_t position);
// "_qvroot.stg.<screen>[.part]", or the play menu's scene for a null screen.
void screen_path(char* out, size_t size, const char* screen, const char* part);
// A setting-screen text at a full path, colour code 18: with `extended` the effect and
// second colour code 2 of the Ex shorthands. A null text draws "[!STRID]".
int32_t stg_text(QvEngineObject* root, const char* path, const uint16_t* text, uint32_t horizontal, bool extended,
                 uint32_t vertical = 16);
// The frame-label name of a glyph of vocabulary D ("num0"-"num9", "plus", "minus",
// "plusminus" for '@', "k", "m", "g", "space", "piliod"); null outside it.
const char* vocabulary_d(char c);
// The 13 texts of the exposure and flash step codes 80-176 (steps of 8): "-2.0" to "+2.0",
// '#' (the plus-minus glyph) for 0; null for another code. `index` (may be null) gets the
// row.
const char* step_text(uint32_t code, uint32_t* index);

}  // namespace osd
