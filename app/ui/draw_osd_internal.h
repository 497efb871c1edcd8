// Helpers the files of the display layer share.
#pragma once

#include <cstdint>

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

}  // namespace osd
