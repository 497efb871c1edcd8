// Movie2D objects (kind 12): the entity that plays a scenario's SWF content and its render
// node (kind 51) holding the movie player. Private to the engine.
#pragma once

#include "gui/engine/qv_internal.h"
#include "gui/play2d/play2d.h"

// Node mode bit 0: direct mode, the movie is drawn over the whole surface of its context
// (which then does not clear) and its root movie starts only when first asked for.
constexpr uint16_t QV_MOVIE2D_DIRECT = 0x1;

struct QvMovie2DNode {
    QvRenderNode node;  // kind 51
    Play2DPlayer* player;
    int32_t offsetX, offsetY;  // content offset on the surface, pixels
    int32_t surfaceHeight, surfaceWidth;
    QvEngine* engine;
    uint16_t mode;
    QvRenderContext* context;
    QvSurface* surface;
    QvRect drawn;     // where the stage lay at the last draw (for the dirty region)
    uint8_t started;  // holds a start of the player library
};

int32_t QvMovie2DNode_init(QvMovie2DNode* node, uint16_t mode, QvRenderContext* context, QvEngine* engine);
int32_t QvMovie2DNode_attach(QvMovie2DNode* node, QvRenderContext* context);
// Attach, then the node's surface height becomes the player's mirror base.
int32_t QvMovie2DNode_reattach(QvMovie2DNode* node, QvRenderContext* context);
// The engine/scenario size ratios (whatever the screen mode) as the player's load scale.
int32_t QvMovie2DNode_setScreenScale(QvMovie2DNode* node);
// Rotation 0-3 of the stage inside the context's surface; a turn redraws the whole surface.
int32_t QvMovie2DNode_rotate(QvMovie2DNode* node, int32_t rotation, int32_t* changed);
// Pointer input for the player (notifications 104, 109 and 110), then the redraw check.
int32_t QvMovie2DNode_pointer(QvMovie2DNode* node, const uint32_t* notification);
int32_t QvMovie2DNode_load(QvMovie2DNode* node, const QvMovieHolder* holder, QvEngine* engine);
FlashMovie* QvMovie2DNode_rootMovie(QvMovie2DNode* node);
int32_t QvMovie2DNode_unload(QvMovie2DNode* node);
int32_t QvMovie2DNode_draw(QvMovie2DNode* node);
int32_t QvMovie2DNode_collectRegion(QvMovie2DNode* node, QvRegion* region);
// Marks the node (and its context) changed when the player has something new to draw.
void QvMovie2DNode_redrawCheck(QvMovie2DNode* node);
int32_t QvMovie2DNode_setUrlCallback(QvMovie2DNode* node, void* entity, Play2DUrlCallback callback);
int32_t QvMovie2DNode_invalidate(QvMovie2DNode* node);
int32_t QvMovie2DNode_setKeepDecodedImages(QvMovie2DNode* node, int32_t value);
void QvMovie2DNode_destroy(QvMovie2DNode* node);

struct QvMovie2DEntity {
    QvMovieEntity head;  // kind 12, space 1
    QvMovie2DNode* node;  // null for a nested sprite
    FlashMovie* movie;    // the root movie once loaded, or the nested sprite
    const uint8_t* characterList;
    const uint8_t* rangeTable;  // {u16 item, u16 character id, u32 first, u32 end} entries
    const uint8_t* itemList;
    const uint8_t* contentDefinition;  // the kind-19 record
    uint32_t contentLength;             // its length: the tables lie within it
    uint16_t movieFlags;  // bit 0: the movie reported that it finished
    // Where the content comes from (kept from the creation: loads happen in other scopes).
    QvMovieHolder* holder;
    QvScenario* scenario;
    uint16_t movieIndex;
    const uint8_t* parameters;
    uint8_t hooked;
    QvRenderContext* hookContext;
    // The content was discarded: while the object stays hidden, its updates do not load it
    // again (a show, or a path looked up through it, does).
    uint8_t discarded;
    // What its last update applied the object's recorded properties to: the list at its
    // stamp, the object's show and hide marks, the display object at its player's change
    // stamp. While all four stay so, applying them again would set what is there.
    const QvPropertyList* appliedList;
    uint32_t appliedListStamp;
    FlashDisplayListObj* appliedDisplay;
    uint32_t appliedPlayerStamp;
    uint8_t appliedMarks;
};

// Exactly one of a definition (a kind-12 chunk record) and a sprite is given.
QvEngineObjectEntity* QvMovie2DEntity_create(QvEngine* engine, uint16_t depth, const uint8_t* definition, FlashMovie* sprite);
// Called when the entity is inserted into the entity tree: its node meets the render
// context and the render hooks are registered.
int32_t QvMovie2DEntity_connect(QvEngineObjectEntity* entity);
QvMovie2DNode* QvMovie2DEntity_node(QvEngineObjectEntity* entity);
FlashMovie* QvMovie2DEntity_movie(QvEngineObjectEntity* entity);
// Loads the content when it is not loaded yet and applies the object's pending properties.
int32_t QvMovie2DEntity_realise(QvEngineObjectEntity* entity);
// Whether an update would find nothing to do: the content loaded, no goto waiting, the
// recorded properties applied as they stand, the player (its own, or its root movie's for a
// nested sprite) at rest, and nothing of it to draw again.
bool QvMovie2DEntity_rests(QvEngineObjectEntity* entity);
// Unloads the movie of an entity that plays its own (its sprites' entities go with it) and
// returns its bytes; the entity stays and loads the content again when next realised.
void QvMovie2DEntity_releaseContent(QvEngineObjectEntity* entity);

void QvEngineMovie2DEntity_childCreated(QvEngineObjectEntity* parent, FlashDisplayListObj* sprite, uint32_t frame);
void QvEngineObjectEntity_flashObjectDeleted(QvEngineObjectEntity* entity);
void QvEngineObjectEntity_flashObjectMarkDeleted(QvEngineObjectEntity* entity);
void QvEngineObjectEntity_flashObjectClearDeleted(QvEngineObjectEntity* entity);
// The position just after the last entry of a kind-19 character list.
const uint8_t* QvScenarioReader_characterListEnd(const uint8_t* list);
