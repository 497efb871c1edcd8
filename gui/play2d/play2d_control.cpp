// The player's frame-level control: dirty areas and the update rectangle, the load scale
// and screen rotation, queued actions, polled and timed objects, the pointer and buttons,
// and the scale and rotation of single objects.
#include <cstring>

#include "gui/play2d/flash.h"
#include "gui/ugl/module/math/uglFixed.h"

namespace {

constexpr int32_t kMaxTerm = 256 << 16;  // scale and rotation read matrices up to 256.0

// A null result means either a null input or a failed allocation, so a caller that must tell them
// apart compares the result with its source, as Play2D_QueueAction does.
char* copy_string(const char* s) {
    if (s == nullptr) return nullptr;
    size_t n = std::strlen(s);
    auto* c = static_cast<char*>(qvMalloc(n + 1));
    if (c != nullptr) std::memcpy(c, s, n + 1);
    return c;
}

// The action owns both of its string copies, so they go with it. It has to be off the queue by
// now, since its next pointer cannot be read afterwards.
void free_action(Play2DQueuedAction* a) {
    qvFree(a->label);
    qvFree(a->targetPath);
    qvFree(a);
}

// The length of (x, y) in 16.16, without overflow for terms up to 256.0.
int32_t length(int32_t x, int32_t y) {
    // Widening before the multiplication keeps the squares in 64 bits. The sum has 32 fraction
    // bits, so its whole-number root has 16 again: (3.0, 4.0) gives 25 << 32, whose root is 5 <<
    // 16, that is 5.0.
    uint64_t sq = static_cast<uint64_t>(static_cast<int64_t>(x) * x) + static_cast<uint64_t>(static_cast<int64_t>(y) * y);
    uint64_t r = 0;
    // Square root by binary digits. The probe starts at the highest power of four in 64 bits and
    // drops by a factor of four each round; r collects the root, rounded down.
    for (uint64_t bit = uint64_t{1} << 62; bit != 0; bit >>= 2) {
        if (sq >= r + bit) {
            sq -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return static_cast<int32_t>(r);
}

// Both limits count as inside: exactly 256.0 and -256.0 are accepted.
bool out_of_range(int32_t v) { return v > kMaxTerm || v < -kMaxTerm; }

// An object without a matrix of its own stands at identity. The result refers to the object's own
// matrix and is no copy, so a caller has to finish computing from it before set_local writes
// there.
const SwfMatrix& local_of(const FlashDisplayListObj* o) {
    return o->localMatrix != nullptr ? *o->localMatrix : swfIdentityMatrix;
}

// The change protocol of the object API: the new local matrix, kept against the timeline.
int32_t set_local(FlashDisplayListObj* o, const SwfMatrix& m) {
    // Only the first API change puts the timeline's matrix aside. Doing it again would replace the
    // kept matrix with one the API had set, and Play2D_ObjReapplyTransform could no longer go
    // back.
    if ((o->apiFlags & OBJ_API_MATRIX) == 0) {
        if (o->localMatrix != nullptr && SetMatrixSlot(o->localMatrix, &o->timelineMatrix) != 0) return QV_ERR_MEMORY;
        // With no matrix to keep, timelineMatrix is left alone and the slot is filled from
        // identity, so that the assignment below has somewhere to write.
        if (o->localMatrix == nullptr && SetMatrixSlot(&swfIdentityMatrix, &o->localMatrix) != 0) return QV_ERR_MEMORY;
        // The flag is set only after the slots are filled. A failed allocation leaves the object
        // under the timeline, and the next call tries again.
        o->apiFlags |= OBJ_API_MATRIX;
    }
    *o->localMatrix = m;
    ++o->revision;
    o->player->displayList->MarkInvalid();
    return 0;
}

// Widens `u` (16.16 stage pixels) by what the object covers under its world matrix, brought
// up to date: a shape its bounds, a text the rectangle its image is drawn in, a clip what the
// objects it shows cover (its clip layers are not drawn). Shown or not, the object itself
// counts: its place is asked for before it is shown, too.
void widen_bounds(FlashDisplayListObj* o, SwfRect* u) {
    // An object without an asset covers nothing and leaves the rectangle as it was.
    if (o->asset == nullptr) return;
    o->UpdateWorld();
    SwfRect r;
    switch (o->asset->characterKind) {
    case FLASH_KIND_MOVIE:
        // The tests for visibility and clip layers are made on the children, not on entry, which
        // is how the object first asked about counts even when hidden. The recursion runs after
        // this clip's own UpdateWorld, so parents are brought up to date before their children.
        for (FlashDisplayListObj* c = static_cast<FlashMovie*>(o)->children; c != nullptr; c = c->nextSibling)
            if (c->visible != 0 && c->clipDepth == 0) widen_bounds(c, u);
        // This returns instead of breaking out because r was never filled for a clip; its children
        // have already widened the rectangle themselves.
        return;
    case FLASH_KIND_SHAPE:
        TransformedBounds(&static_cast<FlashShapeAsset*>(o->asset)->bounds,
                          o->worldMatrix != nullptr ? o->worldMatrix : &swfIdentityMatrix, &r, 0);
        break;
    case FLASH_KIND_TEXT: r = static_cast<FlashTextAsset*>(o->asset)->DrawnArea(o->worldMatrix); break;
    // Other kinds add nothing. If no other object adds anything either, the rectangle stays
    // inverted and Play2D_ObjGetBounds reports an error.
    default: return;
    }
    if (r.xmin < u->xmin) u->xmin = r.xmin;
    if (r.ymin < u->ymin) u->ymin = r.ymin;
    if (r.xmax > u->xmax) u->xmax = r.xmax;
    if (r.ymax > u->ymax) u->ymax = r.ymax;
}

// Rounds to the nearest pixel, with halves going up: 2.5 becomes 3 and -2.5 becomes -2. The sum is
// made in 64 bits because adding the half near the top of the int32_t range would overflow.
int32_t whole_pixel(int32_t v) { return static_cast<int32_t>((int64_t{v} + 0x8000) >> 16); }

// A pointer condition for a button object. No character of this player is a button (none
// is made of kind 1), so a condition reaches nothing: the object is answered as it is.
FlashDisplayListObj* handle_button_condition(FlashDisplayListObj* object, Play2DPlayer* player, uint8_t condition) {
    (void)player;
    (void)condition;
    return object;
}

}  // namespace

// ---- dirty areas and the update rectangle --------------------------------------------------------------

int32_t Play2D_SetUpdateRect(Play2DPlayer* p, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->displayList->SetUpdateRect(x, y, width, height);
    return 0;
}

int32_t Play2D_ResetUpdateRect(Play2DPlayer* p) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->displayList->ResetUpdateRect();
    return 0;
}

// Mode 1 invalidates the list first, so that Update finds it invalid even if nothing had changed.
// The player's dirty region is then bounded by the stage as it stands after the update and
// clipped. A null region is allowed: the player's own region is still brought up to date, just not
// handed out.
int32_t Play2D_CollectDirtyRegion(Play2DPlayer* p, QvRegion* region, int32_t mode) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    if (mode == 1) p->displayList->MarkInvalid();
    p->displayList->Update();
    QvRegion_setBounds(&p->dirty, p->displayList->stageWidth, p->displayList->stageHeight);
    QvRegion_clip(&p->dirty);
    if (region != nullptr) QvRegion_addRegion(region, &p->dirty, 1);
    return 0;
}

int32_t Play2D_MarkAllDirty(Play2DPlayer* p) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    // The bounds are taken from the stage afresh, since Play2D_SetLoadScale and
    // Play2D_RotateScreen both change its size.
    QvRegion_setBounds(&p->dirty, p->displayList->stageWidth, p->displayList->stageHeight);
    return QvRegion_setFull(&p->dirty);
}

// Ends a frame: released objects are deleted and the pending areas dropped, among them those of
// objects that Play2D_ObjShow has hidden.
int32_t Play2D_CleanUpFrame(Play2DPlayer* p) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    FlashMovie_DeleteReleased(p);
    p->displayList->DropPendingAreas();
    return 0;
}

int32_t Play2D_ReleaseAllImages(Play2DPlayer* p) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->displayList->ReleaseImages();
    // What was drawn from the released images has to be built again, hence the invalid mark.
    p->displayList->MarkInvalid();
    return 0;
}

// ---- screen scale and rotation ------------------------------------------------------------------------

int32_t Play2D_SetLoadScale(Play2DPlayer* p, int32_t scaleX, int32_t scaleY, int32_t mirror) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->loadScaleX = scaleX;
    p->loadScaleY = scaleY;
    // Starting from identity drops the terms of an earlier scale, so going back to 1.0 on both
    // axes leaves a plain identity matrix.
    p->rootMatrix = swfIdentityMatrix;
    if (scaleX != 0x10000 || scaleY != 0x10000) {
        p->rootMatrix.a = scaleX;
        p->rootMatrix.d = scaleY;
    }
    // The lambda captures nothing and reads the scale through each text's player, so loadScaleX
    // and loadScaleY must be stored before this loop. Only texts that are already realized are
    // visited here.
    p->dictionary->ForEachRealized([](FlashCharacterAsset* c) {
        if (c->characterKind != FLASH_KIND_TEXT) return;
        auto* t = static_cast<FlashTextAsset*>(c);
        t->Changed();
        t->SetScale(t->player->loadScaleX, t->player->loadScaleY);
    });
    // The scaled height is needed twice, for the stage and for the mirror base. With a height of
    // 600 and a mirror of 800, mirrorBase becomes 200.
    int32_t h = play2d_Scaled(scaleY, p->stageRect.ymax - p->stageRect.ymin);
    p->displayList->SetStageSize(play2d_Scaled(scaleX, p->stageRect.xmax - p->stageRect.xmin), h);
    p->mirrorBase = mirror - h;
    return 0;
}

int32_t Play2D_SetMirrorBase(Play2DPlayer* p, int32_t mirror) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    // The base is measured against the stage height at the time of the call. A later rotation that
    // changes the height does not move it.
    p->mirrorBase = mirror - p->displayList->stageHeight;
    return 0;
}

// Turns the whole stage: kind 0 is upright, 1 is 90 degrees, 2 is -90 and 3 is 180. The origin
// array is read when leaving the upright position and receives the new origin for each turn made;
// width and height are the area in which the turned stage is placed.
int32_t Play2D_RotateScreen(Play2DPlayer* p, int32_t kind, int32_t width, int32_t height, int32_t origin[2],
                            int32_t* changed) {
    if (p == nullptr || origin == nullptr || changed == nullptr) return QV_ERR_ARGUMENT;
    *changed = 0;
    if (p->rootMovie == nullptr || kind < 0 || kind > 3) return PLAY2D_ERR_GENERIC;
    // Asking for the present rotation leaves the origin untouched and reports no change.
    if (kind == p->rotation) return 0;
    *changed = 1;
    // Only the upright origin is saved. Every turn is computed from it, so going from 1 to 3 does
    // not start from an origin that was already turned.
    if (p->rotation == 0) {
        p->savedOriginX = origin[0];
        p->savedOriginY = origin[1];
    }
    // Recovers the upright size. After a quarter turn the stage has its sides swapped: an upright
    // 240 by 320 stage is now 320 by 240, and reading height as W and width as H gives 240 and 320
    // again.
    bool quarter = p->rotation == 1 || p->rotation == 2;
    int32_t W = quarter ? p->displayList->stageHeight : p->displayList->stageWidth;
    int32_t H = quarter ? p->displayList->stageWidth : p->displayList->stageHeight;
    int32_t ox = p->savedOriginX, oy = p->savedOriginY;
    static const int32_t kAngle[4] = {0, 90, -90, 180};
    // Angles are degrees in 16.16, hence the shift of the whole degrees in the table.
    int32_t c = cosx(kAngle[kind] << 16), s = sinx(kAngle[kind] << 16);
    SwfMatrix m{c, s, -s, c, 0, 0};
    switch (kind) {
    case 1:
        // A quarter turn sends y from 0..H to -H..0, so the picture is moved right by H to bring
        // it back onto the stage.
        m.tx = H << 16;
        // The upright y offset becomes the distance from the right edge. With a width of 480, an
        // offset of 10 and H of 320, the new x origin is 150.
        origin[0] = width - oy - H;
        origin[1] = ox;
        break;
    case 2:
        // Turned the other way it is x that becomes negative, so the shift is by W and downwards.
        m.ty = W << 16;
        origin[0] = oy;
        origin[1] = height - ox - W;
        break;
    case 3:
        // A half turn makes both axes negative, so both need their shift, and both offsets are
        // measured from the opposite edges.
        m.tx = W << 16;
        m.ty = H << 16;
        origin[0] = width - ox - W;
        origin[1] = height - oy - H;
        break;
    default:
        // Back upright: the saved origin is handed out unchanged.
        origin[0] = ox;
        origin[1] = oy;
        break;
    }
    p->rootMatrix = m;
    p->rotation = static_cast<uint8_t>(kind);
    // The flag still described the old rotation. It is computed again for the new one to decide
    // whether the stage sides are swapped.
    quarter = kind == 1 || kind == 2;
    p->displayList->SetStageSize(quarter ? H : W, quarter ? W : H);
    p->displayList->originX = origin[0];
    p->displayList->originY = origin[1];
    return 0;
}

int32_t Play2D_GetRotation(Play2DPlayer* p) { return p != nullptr ? p->rotation : 0; }

int32_t Play2D_SetRendererParameters(Play2DPlayer* p, uint32_t a, uint32_t b) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->rendererParameters[0] = a;
    p->rendererParameters[1] = b;
    return 0;
}

int32_t Play2D_SetPalette(Play2DPlayer* p, uint32_t count, const uint32_t* colours) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    // A null table is allowed with a count of zero, which empties the palette by its count; the
    // old entries stay in the array but no longer count.
    if (count > 256 || (count != 0 && colours == nullptr)) return QV_ERR_ARGUMENT;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t c = colours[i];
        // Reverses the byte order of each colour: 0x11223344 is stored as 0x44332211.
        p->palette[i] = (c >> 24) | ((c >> 8) & 0xFF00u) | ((c << 8) & 0xFF0000u) | (c << 24);
    }
    p->paletteCount = static_cast<uint16_t>(count);
    return 0;
}

// ---- queued actions -----------------------------------------------------------------------------------

int32_t Play2D_QueueAction(Play2DPlayer* p, FlashMovie* target, const char* targetPath, int32_t kind, uint32_t frame,
                           const char* label) {
    // A clip or a path is enough. An action with only a path is resolved when it runs, so the clip
    // need not exist yet when it is queued.
    if (p == nullptr || (target == nullptr && targetPath == nullptr)) return QV_ERR_ARGUMENT;
    // The zeroed allocation matters: next is not set below, and a null there marks the end of the
    // queue.
    auto* a = static_cast<Play2DQueuedAction*>(qvCalloc(1, sizeof(Play2DQueuedAction)));
    if (a == nullptr) return QV_ERR_MEMORY;
    a->target = target;
    a->actionKind = kind;
    a->frame = frame;
    a->label = copy_string(label);
    a->targetPath = copy_string(targetPath);
    // A null copy is a failure only where there was a string to copy; an absent label or path is
    // legal.
    if ((label != nullptr && a->label == nullptr) || (targetPath != nullptr && a->targetPath == nullptr)) {
        free_action(a);
        return QV_ERR_MEMORY;
    }
    // Appending at the tail keeps the actions in the order they were queued. An empty queue has a
    // null tail, and then the head takes the action.
    if (p->actionTail != nullptr) p->actionTail->next = a;
    else p->actionHead = a;
    p->actionTail = a;
    ++p->queuedActionCount;
    return 0;
}

int32_t Play2D_ExecuteQueuedAction(Play2DPlayer* p, Play2DQueuedAction* a, int32_t noStep) {
    if (p == nullptr || a == nullptr) return QV_ERR_ARGUMENT;
    // A halted player does nothing and reports success. Play2D_RunQueuedActions still frees the
    // action, so actions run while halted are lost, not postponed.
    if (p->halted != 0) return 0;
    Play2DCall call(p);
    // A target on the stack takes precedence over the action's own.
    FlashMovie* acting = p->targetCount > 0 ? p->targetStack[p->targetCount - 1] : a->target;
    if (acting == nullptr) {
        // The path is resolved by way of the target stack: push, read the top, then pop with a
        // null path. The stack is empty on this route, so there is room for the push and it is
        // empty again afterwards.
        if (a->targetPath == nullptr || Play2D_PushTargetFromRoot(p, a->targetPath) != 0) return PLAY2D_ERR_TARGET;
        acting = p->targetStack[p->targetCount - 1];
        Play2D_PushTarget(p, nullptr, nullptr);
        a->target = acting;
    }
    if (acting == nullptr) return PLAY2D_ERR_TARGET;
    int32_t rc = 0;
    const char* label = a->label != nullptr ? a->label : "";
    switch (a->actionKind) {
    case 0: acting->Play(); break;
    case 1: acting->Stop(); break;
    case 2: case 3:
        // Kinds 2 and 3 jump to a frame, kinds 4 and 5 to a label; the even kind then plays and
        // the odd one stops. That happens even if the jump fails, and the jump's result is kept in
        // rc.
        rc = acting->GotoFrame(static_cast<int32_t>(a->frame));
        if (a->actionKind == 2) acting->Play();
        else acting->Stop();
        break;
    case 4: case 5:
        rc = acting->GotoLabel(label, true);
        if (a->actionKind == 4) acting->Play();
        else acting->Stop();
        break;
    case 7: rc = SetTarget(acting, label); break;
    default: break;
    }
    // Only the four jumping kinds pass noStep on to the clip; for play, stop and the rest it has
    // no effect.
    if (noStep != 0 && a->actionKind >= 2 && a->actionKind <= 5) acting->skipNextStep = 1;
    return Play2D_TimelineChanged(p, rc);
}

int32_t Play2D_RunQueuedActions(Play2DPlayer* p, int32_t noStep) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    Play2DCall call(p);
    while (p->actionHead != nullptr) {
        // The action is unlinked before it runs, so the queue is consistent if running it adds or
        // cancels actions. One that is added meanwhile is run by this same loop.
        Play2DQueuedAction* a = p->actionHead;
        p->actionHead = a->next;
        if (p->actionHead == nullptr) p->actionTail = nullptr;
        --p->queuedActionCount;
        // The result is dropped on purpose of the loop: one action that fails does not hold up
        // those behind it.
        Play2D_ExecuteQueuedAction(p, a, noStep);
        free_action(a);
    }
    return 0;
}

int32_t Play2D_CancelQueuedActions(Play2DPlayer* p, FlashMovie* target) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    // The tail is worked out anew during the walk. It ends up as the last action kept, or null if
    // none is.
    p->actionTail = nullptr;
    for (Play2DQueuedAction** link = &p->actionHead; *link != nullptr;) {
        Play2DQueuedAction* a = *link;
        // Only the clip pointer is compared. An action queued by path alone has a null target, so
        // it is not found by its clip, while a null argument cancels all such actions.
        if (a->target == target) {
            *link = a->next;
            --p->queuedActionCount;
            free_action(a);
            // The link already points at the following action, so it must not advance here.
            continue;
        }
        p->actionTail = a;
        link = &a->next;
    }
    return 0;
}

// ---- polled and timed objects -------------------------------------------------------------------------

int32_t Play2D_AddPollEntry(Play2DPlayer* p, Play2DPollEntry* entry) {
    if (p == nullptr || entry == nullptr) return QV_ERR_ARGUMENT;
    // Entries are linked through their own next field. Linking one twice would turn the list into
    // a loop, so an entry already present is left where it is.
    for (Play2DPollEntry* e = p->pollList; e != nullptr; e = e->next)
        if (e == entry) return 0;
    entry->next = p->pollList;
    p->pollList = entry;
    return 0;
}

int32_t Play2D_RemovePollEntry(Play2DPlayer* p, Play2DPollEntry* entry) {
    if (p == nullptr || entry == nullptr) return QV_ERR_ARGUMENT;
    // The entry is only unlinked, not freed: its storage belongs to the caller. One that is not in
    // the list is no error.
    for (Play2DPollEntry** link = &p->pollList; *link != nullptr; link = &(*link)->next)
        if (*link == entry) {
            *link = entry->next;
            entry->next = nullptr;
            break;
        }
    return 0;
}

int32_t Play2D_PollObjects(Play2DPlayer* p, int32_t* changed) {
    if (p == nullptr || changed == nullptr) return QV_ERR_ARGUMENT;
    *changed = 0;
    for (Play2DPollEntry* e = p->pollList; e != nullptr; e = e->next) {
        // The check function comes last, so it is not called for hidden objects, and only an
        // answer of exactly 1 counts as a change. It must not remove its own entry: removal clears
        // next, and the pass would end there.
        if (e->object == nullptr || e->object->visible == 0 || e->check == nullptr || e->check(e) != 1) continue;
        ++e->object->revision;
        p->displayList->MarkInvalid();
        *changed = 1;
    }
    return 0;
}

// The list has its own small links, so nothing inside the object is used. Duplicates are not
// looked for; an object added twice has two links.
int32_t Play2D_AddTimerObject(Play2DPlayer* p, FlashDisplayListObj* object) {
    if (p == nullptr || object == nullptr) return QV_ERR_ARGUMENT;
    auto* link = static_cast<Play2DTimerLink*>(qvMalloc(sizeof(Play2DTimerLink)));
    if (link == nullptr) return QV_ERR_MEMORY;
    *link = Play2DTimerLink{object, p->timerObjects};
    p->timerObjects = link;
    return 0;
}

int32_t Play2D_RemoveTimerObject(Play2DPlayer* p, FlashDisplayListObj* object) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    // Runs through the whole list instead of stopping at the first match, which takes out
    // duplicates too.
    for (Play2DTimerLink** link = &p->timerObjects; *link != nullptr;)
        if ((*link)->object == object) {
            Play2DTimerLink* gone = *link;
            *link = gone->next;
            qvFree(gone);
        } else {
            link = &(*link)->next;
        }
    return 0;
}

// Frees what the player allocated here, the queued actions and the timer links. The poll entries
// are the caller's, so that list is merely forgotten.
void Play2D_ReleaseControlState(Play2DPlayer* p) {
    while (p->actionHead != nullptr) {
        Play2DQueuedAction* a = p->actionHead;
        p->actionHead = a->next;
        free_action(a);
    }
    p->actionTail = nullptr;
    p->queuedActionCount = 0;
    while (p->timerObjects != nullptr) {
        Play2DTimerLink* l = p->timerObjects;
        p->timerObjects = l->next;
        qvFree(l);
    }
    p->pollList = nullptr;
    p->hoverObject = p->pressedObject = nullptr;
}

// ---- pointer and buttons ------------------------------------------------------------------------------

FlashDisplayListObj* Play2D_HitTest(Play2DPlayer*, int32_t, int32_t) { return nullptr; }

// The object is only compared and never read. Clearing both pointers keeps later pointer events
// from using an object that has gone.
void Play2D_ForgetObject(Play2DPlayer* p, FlashDisplayListObj* object) {
    if (p == nullptr) return;
    if (p->hoverObject == object) p->hoverObject = nullptr;
    if (p->pressedObject == object) p->pressedObject = nullptr;
}

int32_t Play2D_PointerEvent(Play2DPlayer* p, int32_t kind, int32_t x, int32_t y) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    if (p->halted != 0) return 0;
    Play2DCall call(p);
    p->displayList->Update();
    // If the list is still invalid after the update, the event is dropped with the hover and
    // pressed state unchanged.
    if (!p->displayList->IsValid()) return 0;
    FlashDisplayListObj* hit = Play2D_HitTest(p, x + p->displayList->originX, y + p->displayList->originY);
    // Kind 1 means the pointer is down. The first such event over an object presses it; later ones
    // only report the pointer leaving that object or coming back to it, whatever else lies
    // beneath.
    if (kind == 1) {
        if (p->pressedObject != nullptr) {
            if (hit == p->pressedObject && hit != p->hoverObject)
                handle_button_condition(hit, p, PLAY2D_POINTER_ENTER_PRESSED);
            else if (hit != p->pressedObject && p->pressedObject == p->hoverObject)
                handle_button_condition(p->pressedObject, p, PLAY2D_POINTER_LEAVE_PRESSED);
        } else if (hit != nullptr) {
            handle_button_condition(hit, p, PLAY2D_POINTER_PRESS);
            p->pressedObject = hit;
        }
    } else if (p->pressedObject != nullptr) {
        // Any other kind ends a press. It counts as inside only if the pointer is still over the
        // pressed object; otherwise the object now beneath it is entered as well.
        handle_button_condition(p->pressedObject, p,
                                hit == p->pressedObject ? PLAY2D_POINTER_RELEASE_INSIDE : PLAY2D_POINTER_RELEASE_OUTSIDE);
        if (hit != nullptr && hit != p->pressedObject) handle_button_condition(hit, p, PLAY2D_POINTER_ENTER);
        p->pressedObject = nullptr;
    } else if (hit != p->hoverObject) {
        if (p->hoverObject != nullptr) handle_button_condition(p->hoverObject, p, PLAY2D_POINTER_LEAVE);
        if (hit != nullptr) handle_button_condition(hit, p, PLAY2D_POINTER_ENTER);
    }
    // Stored last, because the branches above compare the new hit with the previous hover object.
    p->hoverObject = hit;
    return 0;
}

int32_t Play2D_RefreshButtons(Play2DPlayer* p) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    if (p->halted != 0) return 0;
    // No character of this player is a button, so no object has a state to refresh.
    return p->displayList->Update();
}

// ---- scale and rotation of single objects -------------------------------------------------------------

int32_t Play2D_ObjSetScale(FlashDisplayListObj* o, int32_t sx, int32_t sy) {
    if (o == nullptr || o->asset == nullptr) return PLAY2D_ERR_GENERIC;
    const SwfMatrix& m = local_of(o);
    int32_t cosv = 0x10000, sinv = 0;
    // A rotation set through the API is used as it was given. Reading it back from the matrix at
    // each change would let rounding errors build up.
    if ((o->overrideFlags & OBJ_OVERRIDE_ROTATION) != 0) {
        cosv = cosx(o->overrideRotation);
        sinv = sinx(o->overrideRotation);
    } else {
        if (out_of_range(m.a) || out_of_range(m.d)) return PLAY2D_ERR_RANGE;
        int32_t ux = length(m.a, m.c), uy = length(m.d, m.b);
        if (ux != 0) {
            // The turn is read from the first pair of terms. With a of 0 and c of -2.0 the length
            // is 2.0, so the cosine is 0 and the sine 1.0: a quarter turn, which the new scale
            // keeps.
            cosv = divx(m.a, ux);
            sinv = divx(-m.c, ux);
            // A negative term is a mirrored scale, which the new scale replaces; a zero one
            // (a quarter turn) says nothing of the sign and keeps the turn as it is.
            if (m.a < 0) {
                cosv = -cosv;
                sinv = -sinv;
            }
        } else if (uy != 0) {
            cosv = divx(m.d, uy);
            sinv = divx(m.b, uy);
            if (m.d < 0) {
                cosv = -cosv;
                sinv = -sinv;
            }
        }
    }
    SwfMatrix n{mulx(sx, cosv), mulx(sx, sinv), -mulx(sy, sinv), mulx(sy, cosv), m.tx, m.ty};
    // An unchanged matrix is not taken from the timeline, and no override is recorded.
    if (MatrixEquals(&n, &m)) return 0;
    int32_t rc = set_local(o, n);
    if (rc != 0) return rc;
    // Recorded only once the matrix is in place, so a failed call leaves no override behind.
    o->overrideFlags |= OBJ_OVERRIDE_SCALE;
    o->overrideScaleX = sx;
    o->overrideScaleY = sy;
    return 0;
}

int32_t Play2D_ObjSetRotation(FlashDisplayListObj* o, int32_t degrees) {
    if (o == nullptr || o->asset == nullptr) return PLAY2D_ERR_GENERIC;
    const SwfMatrix& m = local_of(o);
    int32_t ux, uy;
    // A scale set earlier is used with its sign and full precision; otherwise the lengths of the
    // matrix terms stand in for it.
    if ((o->overrideFlags & OBJ_OVERRIDE_SCALE) != 0) {
        ux = o->overrideScaleX;
        uy = o->overrideScaleY;
    } else {
        if (out_of_range(m.a) || out_of_range(m.d)) return PLAY2D_ERR_RANGE;
        ux = length(m.a, m.c);
        uy = length(m.d, m.b);
    }
    int32_t c = cosx(degrees), s = sinx(degrees);
    SwfMatrix n{mulx(ux, c), mulx(ux, s), -mulx(uy, s), mulx(uy, c), m.tx, m.ty};
    if (MatrixEquals(&n, &m)) return 0;
    int32_t rc = set_local(o, n);
    if (rc != 0) return rc;
    // Scale and rotation are both known exactly now, so both are recorded and later calls need not
    // take the matrix apart.
    o->overrideFlags |= OBJ_OVERRIDE_SCALE | OBJ_OVERRIDE_ROTATION;
    o->overrideScaleX = ux;
    o->overrideScaleY = uy;
    o->overrideRotation = degrees;
    return 0;
}

int32_t Play2D_ObjGetRotation(FlashDisplayListObj* o, int32_t* degrees) {
    if (o == nullptr || o->asset == nullptr) return PLAY2D_ERR_GENERIC;
    if (degrees == nullptr) return QV_ERR_ARGUMENT;
    if ((o->overrideFlags & OBJ_OVERRIDE_ROTATION) != 0) {
        *degrees = o->overrideRotation;
        return 0;
    }
    const SwfMatrix& m = local_of(o);
    if (out_of_range(m.a)) return PLAY2D_ERR_RANGE;
    // A cosine alone cannot tell a turn from its opposite, so the sign of c decides below. With a
    // of 0, c of -1.0 gives 90 degrees and c of 1.0 gives 270. A length of zero counts as no turn.
    int32_t u = length(m.a, m.c);
    int32_t ratio = u != 0 ? divx(m.a, u) : 0x10000;
    // The quarter angles exactly: the arc cosine's table is off by a few hundredths there.
    int32_t theta = ratio == 0 ? 90 << 16 : ratio >= 0x10000 ? 0 : ratio <= -0x10000 ? 180 << 16 : acosx(ratio);
    *degrees = m.c > 0 ? (360 << 16) - theta : theta;
    return 0;
}

int32_t Play2D_ObjGetBounds(FlashDisplayListObj* o, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    if (o == nullptr || o->asset == nullptr) return PLAY2D_ERR_GENERIC;
    if (x == nullptr || y == nullptr || width == nullptr || height == nullptr) return QV_ERR_ARGUMENT;
    // The transforms above it as they are now.
    FlashDisplayListObj* chain[32];
    int32_t n = 0;
    // The parents are collected from the inside out and updated from the outermost inwards,
    // because each world matrix builds on the one above. At most 32 levels are refreshed; the
    // object itself is updated in widen_bounds.
    for (FlashDisplayListObj* at = o->parent; at != nullptr && n < 32; at = at->parent) chain[n++] = at;
    while (n > 0) chain[--n]->UpdateWorld();
    // Starts inverted, so the first area found sets all four sides, and a rectangle still inverted
    // means that nothing was found.
    SwfRect u{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    widen_bounds(o, &u);
    // The size is the difference of the rounded edges, so position and size agree: edges at 0.4
    // and 2.6 give x 0 and width 3.
    if (u.xmin > u.xmax || u.ymin > u.ymax) return PLAY2D_ERR_GENERIC;  // a clip that shows nothing
    *x = whole_pixel(u.xmin);
    *y = whole_pixel(u.ymin);
    *width = whole_pixel(u.xmax) - *x;
    *height = whole_pixel(u.ymax) - *y;
    return 0;
}

int32_t Play2D_ObjStepFrame(FlashMovie* m) {
    if (m == nullptr) return PLAY2D_ERR_GENERIC;
    Play2DCall call(m->player);
    return Play2D_TimelineChanged(m->player, m->Step());
}

const char* Play2D_ObjGetCurrentLabel(FlashMovie* m) {
    if (m == nullptr) return nullptr;
    // Only a label on exactly the current frame is answered, not the last one passed. The string
    // remains the asset's and is not for the caller to free.
    for (const LabelCacheEntry* e = m->Asset()->labelCache; e != nullptr; e = e->next)
        if (e->frame == m->currentFrame) return e->name;
    return nullptr;
}

int32_t Play2D_ObjRestart(FlashMovie* m) {
    if (m == nullptr) return PLAY2D_ERR_GENERIC;
    // A stopped clip is left where it is, and the call still succeeds.
    if (m->Stopped()) return 0;
    Play2DCall call(m->player);
    m->Rewind();
    m->Play();
    return Play2D_TimelineChanged(m->player, m->GotoFrame(0));
}
