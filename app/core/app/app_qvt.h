// The application's set-up and tick of the scene engine, its listener and its scene-event
// post. The application task calls qvt_Init once and qvt_Update after every message.
#pragma once

#include <cstdint>

#include "gui/qv_engine.h"

// Sets the engine up over the platform's memory areas, starts the one engine context with
// the resource file, the scenario directory and table and the top scenario (which loads
// during the first update); the context, or null when it could not be started.
QvEngineContext* qvt_Init();
// One engine update and, when a frame is due, one render.
void qvt_Update();
// The context qvt_Init made (null before).
QvEngineContext* APP_GetCurrentContext();
// The listener of every scene event of the engine; 1 while no screen module takes it.
int32_t evth_GodListener(void* user, QvEngineContext* context, int32_t count, const QvEvent* event, void* object);
// Posts scene event `event_id` to the engine's queue; the queue's result.
int32_t evth_PostQvtEvent(QvEngineContext* context, uint32_t event_id);
