// The player's control and object operations beyond stepping: the target stack, the
// timeline queries of single clips, and the position, visibility and colour of single
// display objects, directly or by target path. A visible change marks the display list for
// a new build.
#include <cstring>

#include "gui/play2d/flash.h"

namespace {

// Marks the list only. The revision is not raised here, so an operation that needs it, such as
// Play2D_ObjShow, does that itself.
void changed(FlashDisplayListObj* o) { o->player->displayList->MarkInvalid(); }

// The API keeps the local matrix from now on; the timeline's goes aside.
int32_t take_matrix(FlashDisplayListObj* o) {
    // Once the API holds the matrix there is nothing to put aside, and doing it again would
    // overwrite the timeline's. After success localMatrix is not null, so callers write through it
    // without a test.
    if ((o->apiFlags & OBJ_API_MATRIX) != 0) return 0;
    if (o->localMatrix != nullptr && SetMatrixSlot(o->localMatrix, &o->timelineMatrix) != 0) return QV_ERR_MEMORY;
    if (o->localMatrix == nullptr && SetMatrixSlot(&swfIdentityMatrix, &o->localMatrix) != 0) return QV_ERR_MEMORY;
    o->apiFlags |= OBJ_API_MATRIX;
    return 0;
}

// The same handover for the colour transform, with its own flag: an object may have its colour set
// by the API while the timeline still moves it.
int32_t take_colour(FlashDisplayListObj* o) {
    if ((o->apiFlags & OBJ_API_COLOUR) != 0) return 0;
    if (o->localColor != nullptr && SetColorTransformSlot(o->localColor, &o->timelineColor) != 0) return QV_ERR_MEMORY;
    if (o->localColor == nullptr && SetColorTransformSlot(&swfIdentityCXForm, &o->localColor) != 0)
        return QV_ERR_MEMORY;
    o->apiFlags |= OBJ_API_COLOUR;
    return 0;
}

// Turns a 16.16 factor into the 8.8 form of the colour transform: 1.0 goes from 0x10000 to 0x100.
// Factors have to lie below 128.0 to fit 16 bits.
int16_t mul_term(int32_t v) { return static_cast<int16_t>(v >> 8); }

}  // namespace

// ---- target stack and current-target control ----------------------------------------------------------

int32_t Play2D_PushTarget(Play2DPlayer* p, FlashMovie* from, const char* path) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    // A null or empty path pops the top target, and on an empty stack it does nothing and
    // succeeds. A path that cannot be found is an error instead and leaves the stack as it was, so
    // a failed push must not be followed by a pop.
    if (path == nullptr || *path == '\0') {
        if (p->targetCount > 0) --p->targetCount;
        return 0;
    }
    FlashMovie* found = from != nullptr ? from->FindByPath(path) : nullptr;
    if (found == nullptr) return PLAY2D_ERR_TARGET;
    // Ten targets is the limit, tested before the write so that a full stack is left unchanged.
    if (p->targetCount >= 10) return QV_ERR_FAILED;
    p->targetStack[p->targetCount++] = found;
    return 0;
}

int32_t Play2D_PushTargetFromRoot(Play2DPlayer* p, const char* path) {
    // A null player is passed on and refused in Play2D_PushTarget.
    return Play2D_PushTarget(p, p != nullptr ? p->rootMovie : nullptr, path);
}

int32_t Play2D_PushTargetNth(Play2DPlayer* p, const char* path, uint32_t n) {
    // Zero asks for the ordinary search. Any other n looks for that match among clips with the
    // same path.
    if (n == 0) return Play2D_PushTargetFromRoot(p, path);
    if (p == nullptr) return QV_ERR_ARGUMENT;
    if (path == nullptr || *path == '\0') return Play2D_PushTarget(p, nullptr, nullptr);
    // The limit makes the cast to 16 bits below lossless. It is tested after the empty path, so
    // popping works whatever n is.
    if (n > 0xFFFE) return PLAY2D_ERR_TARGET;
    // The counter lives in the player and keeps its value between calls, so it is reset for each
    // new search.
    p->matchCounter = 0;
    FlashMovie* found = p->rootMovie != nullptr ? p->rootMovie->FindByPathNth(path, static_cast<uint16_t>(n)) : nullptr;
    if (found == nullptr) return PLAY2D_ERR_TARGET;
    if (p->targetCount >= 10) return QV_ERR_FAILED;
    p->targetStack[p->targetCount++] = found;
    return 0;
}

int32_t Play2D_RewindCurrent(Play2DPlayer* p) {
    FlashMovie* m = Play2D_CurrentTarget(p);
    if (m == nullptr) return QV_ERR_ARGUMENT;
    m->Rewind();
    changed(m);
    return 0;
}

int32_t Play2D_GotoLabelExactCurrent(Play2DPlayer* p, const char* label) {
    // A missing current target arrives as a null clip and is answered with QV_ERR_FAILED.
    return Play2D_ObjGotoLabelExact(Play2D_CurrentTarget(p), label);
}

int32_t Play2D_NeedsRedraw(Play2DPlayer* p, int32_t* flag) {
    if (p == nullptr || flag == nullptr) return QV_ERR_ARGUMENT;
    // A hidden main movie draws nothing: what it changes needs no redraw (its hiding and
    // showing are drawn through the node that shows it, and showing it rebuilds it).
    *flag = p->displayList->IsValid() || p->displayList->MainMovieHidden() ? 0 : 1;
    return 0;
}

// ---- clips -----------------------------------------------------------------------------------------------

int32_t Play2D_ObjGotoLabelExact(FlashMovie* m, const char* label) {
    if (m == nullptr || label == nullptr) return QV_ERR_FAILED;
    Play2DCall call(m->player);
    return Play2D_TimelineChanged(m->player, m->GotoLabel(label, true));
}

int32_t Play2D_ObjGetFrameCount(FlashMovie* m) { return m != nullptr ? m->Asset()->frameCount : 0; }

// ---- display objects -------------------------------------------------------------------------------------

int32_t Play2D_ObjGetDepth(FlashDisplayListObj* o) { return o != nullptr ? o->depth : 0; }

int32_t Play2D_ObjGetKind(FlashDisplayListObj* o) {
    // Zero stands for a null object as well as for one without an asset.
    return o != nullptr && o->asset != nullptr ? o->asset->characterKind : 0;
}

// Play2D_ObjGetKind hands the internal kind out as it is, so the public constants must have the
// same values. If they drift apart, the build stops here.
static_assert(int32_t{PLAY2D_KIND_MOVIE} == int32_t{FLASH_KIND_MOVIE} && int32_t{PLAY2D_KIND_SHAPE} == int32_t{FLASH_KIND_SHAPE} &&
              int32_t{PLAY2D_KIND_TEXT} == int32_t{FLASH_KIND_TEXT});

int32_t Play2D_ObjGetCharacterId(FlashDisplayListObj* o) {
    return o != nullptr && o->asset != nullptr ? o->asset->characterId : 0;
}

void* Play2D_ObjGetOwnerData(FlashDisplayListObj* o) { return o != nullptr ? o->ownerData : nullptr; }

// Together with Play2D_ObjNextSibling this walks a clip's direct children; hidden ones and clip
// layers are included.
FlashDisplayListObj* Play2D_ObjFirstChild(FlashMovie* m) { return m != nullptr ? m->children : nullptr; }

FlashDisplayListObj* Play2D_ObjNextSibling(FlashDisplayListObj* o) { return o != nullptr ? o->nextSibling : nullptr; }

FlashDisplayListObj* Play2D_MovieObject(FlashMovie* m) { return m; }

FlashMovie* Play2D_ObjAsMovie(FlashDisplayListObj* o) {
    // The cast is valid only for the clip kind, so the kind is tested first and anything else
    // gives null.
    return o != nullptr && o->asset != nullptr && o->asset->characterKind == FLASH_KIND_MOVIE ? static_cast<FlashMovie*>(o)
                                                                                              : nullptr;
}

int32_t Play2D_ObjInvalidate(FlashDisplayListObj* o) {
    if (o == nullptr || o->player == nullptr) return QV_ERR_ARGUMENT;
    o->player->displayList->MarkInvalid();
    return 0;
}

int32_t Play2D_ObjRewind(FlashMovie* m) {
    if (m == nullptr) return QV_ERR_ARGUMENT;
    m->Rewind();
    return Play2D_ObjInvalidate(m);
}

int32_t Play2D_ObjGetOwnerTag(FlashDisplayListObj* o) { return o != nullptr ? o->ownerTag : 0; }

int32_t Play2D_ObjSetOwnerData(FlashDisplayListObj* o, void* data) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    o->ownerData = data;
    return 0;
}

int32_t Play2D_ObjIsVisible(FlashDisplayListObj* o) { return o != nullptr && o->visible != 0 ? 1 : 0; }

int32_t Play2D_ObjShow(FlashDisplayListObj* o, int32_t show) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    // Any nonzero request becomes 1, so it can be compared with the stored flag directly.
    uint8_t v = show != 0 ? 1 : 0;
    // Showing what is shown (an object's pending state is applied at each of its updates)
    // changes nothing and draws nothing.
    if (o == o->player->rootMovie && o->player->displayList->MainMovieHidden() == (v != 0)) {
        // The display list has its own hidden state for the main movie. It is brought into line
        // before the early return below, because it can differ even when the object's own flag
        // already matches.
        if (v != 0) o->player->displayList->ShowMainMovie();
        else o->player->displayList->HideMainMovie();
    }
    if (o->visible == v) return 0;
    o->visible = v;
    // Its images go at the frame's clean-up unless it is shown again before.
    if (v == 0 && o != o->player->rootMovie && o->areaPending == 0) {
        // The mark keeps the count right: hiding, showing and hiding again before the clean-up
        // counts the object once. The main movie is left out.
        o->areaPending = 1;
        ++o->player->pendingAreaCount;
    }
    ++o->revision;
    changed(o);
    return 0;
}

int32_t Play2D_ObjSetPosition(FlashDisplayListObj* o, int32_t x, int32_t y) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    const SwfMatrix* m = o->localMatrix != nullptr ? o->localMatrix : &swfIdentityMatrix;
    // Setting the position it already has does not take the matrix over, so the timeline goes on
    // moving the object.
    if (m->tx == x && m->ty == y) return 0;
    int32_t rc = take_matrix(o);
    if (rc != 0) return rc;
    // Written through the slot and not through m, which may still point at the shared identity
    // matrix from before the handover. The other terms keep their values.
    o->localMatrix->tx = x;
    o->localMatrix->ty = y;
    changed(o);
    return 0;
}

int32_t Play2D_ObjSetMirror(FlashDisplayListObj* o, int32_t position, uint32_t flags) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    if (o->asset->characterKind != FLASH_KIND_MOVIE) return QV_ERR_ARGUMENT;
    auto* m = static_cast<FlashMovie*>(o);
    bool positionMode = (flags & PLAY2D_MIRROR_POSITION) != 0;
    // The same position in the same mode changes nothing, so no new build is asked for. Both must
    // match: an equal number means something else in the other mode.
    if ((m->mirrorFlags & MIRROR_SET) != 0 && m->mirrorPosition == position &&
        ((m->mirrorFlags & MIRROR_POSITION) != 0) == positionMode)
        return 0;
    m->SetMirror(position, positionMode);
    changed(o);
    return 0;
}

int32_t Play2D_ObjClearMirror(FlashDisplayListObj* o) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    if (o->asset->characterKind != FLASH_KIND_MOVIE) return QV_ERR_ARGUMENT;
    auto* m = static_cast<FlashMovie*>(o);
    if ((m->mirrorFlags & MIRROR_SET) == 0) return 0;
    m->ClearMirror();
    changed(o);
    return 0;
}

int32_t Play2D_ObjGetPosition(FlashDisplayListObj* o, int32_t* x, int32_t* y) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    if (x == nullptr || y == nullptr) return QV_ERR_ARGUMENT;
    *x = o->localMatrix != nullptr ? o->localMatrix->tx : 0;
    *y = o->localMatrix != nullptr ? o->localMatrix->ty : 0;
    return 0;
}

int32_t Play2D_ObjGetWorldPosition(FlashDisplayListObj* o, int32_t* x, int32_t* y) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    if (x == nullptr || y == nullptr) return QV_ERR_ARGUMENT;
    // The chain above may have moved since the last build.
    FlashDisplayListObj* chain[32];
    int32_t n = 0;
    // The object itself is part of the chain here, and the outermost parent is updated first,
    // since each world matrix depends on the one above. Up to 32 levels are refreshed.
    for (FlashDisplayListObj* at = o; at != nullptr && n < 32; at = at->parent) chain[n++] = at;
    while (n > 0) chain[--n]->UpdateWorld();
    *x = o->worldMatrix != nullptr ? o->worldMatrix->tx : 0;
    *y = o->worldMatrix != nullptr ? o->worldMatrix->ty : 0;
    return 0;
}

uint32_t Play2D_ObjGetChangeStamp(FlashDisplayListObj* o) { return o != nullptr ? Play2D_GetChangeStamp(o->player) : 0; }

uint32_t Play2D_ObjGetRevision(FlashDisplayListObj* o) { return o != nullptr ? o->revision : 0; }

int32_t Play2D_ObjGetScale(FlashDisplayListObj* o, int32_t* sx, int32_t* sy) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    if (sx == nullptr || sy == nullptr) return QV_ERR_ARGUMENT;
    const SwfMatrix* m = o->localMatrix != nullptr ? o->localMatrix : &swfIdentityMatrix;
    *sx = m->a;
    *sy = m->d;
    return 0;
}

int32_t Play2D_ObjReapplyTransform(FlashDisplayListObj* o) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    // If the API never took the matrix, the timeline still has it and there is nothing to give
    // back.
    if ((o->apiFlags & OBJ_API_MATRIX) == 0) return 0;
    o->apiFlags = static_cast<uint8_t>(o->apiFlags & ~OBJ_API_MATRIX);
    o->overrideFlags = 0;  // scale and turn are read from the timeline's matrix again
    // The API's matrix is freed before the slot is reused. The timeline's then moves into it, and
    // the line after clears the old pointer so that the matrix has only one owner.
    FreeMatrixSlot(&o->localMatrix);
    o->localMatrix = o->timelineMatrix;  // the root's timeline matrix is none
    o->timelineMatrix = nullptr;
    changed(o);
    return 0;
}

int32_t Play2D_ObjSetColor(FlashDisplayListObj* o, const int32_t mul[4], const int32_t add[4]) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    if (mul == nullptr || add == nullptr) return QV_ERR_ARGUMENT;
    // The structure holds the added terms first and the factors after them, the reverse of the
    // argument order. The added terms are used as given, without a shift.
    SwfColorTransform c = {static_cast<int16_t>(add[0]), static_cast<int16_t>(add[1]), static_cast<int16_t>(add[2]),
                           static_cast<int16_t>(add[3]), mul_term(mul[0]),           mul_term(mul[1]),
                           mul_term(mul[2]),             mul_term(mul[3])};
    const SwfColorTransform* now = o->localColor != nullptr ? o->localColor : &swfIdentityCXForm;
    // The comparison is made after the conversion to 8.8, so a difference smaller than 1/256 is no
    // change: 0x10080 and 0x10000 both become 0x100.
    if (ColorTransformEquals(now, &c)) return 0;
    int32_t rc = take_colour(o);
    if (rc != 0) return rc;
    *o->localColor = c;
    changed(o);
    return 0;
}

int32_t Play2D_ObjGetColor(FlashDisplayListObj* o, int32_t mul[4], int32_t add[4]) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    if (mul == nullptr || add == nullptr) return QV_ERR_ARGUMENT;
    const SwfColorTransform* c = o->localColor != nullptr ? o->localColor : &swfIdentityCXForm;
    const int16_t m[4] = {c->mulR, c->mulG, c->mulB, c->mulA}, a[4] = {c->addR, c->addG, c->addB, c->addA};
    for (int32_t i = 0; i < 4; ++i) {
        // Back to 16.16, shifted as unsigned so that negative factors keep their bits. The low
        // eight bits are lost on a round trip: 0x12345 set comes back as 0x12300.
        mul[i] = static_cast<int32_t>(static_cast<uint32_t>(m[i]) << 8);
        add[i] = a[i];
    }
    return 0;
}

int32_t Play2D_ObjRestoreColor(FlashDisplayListObj* o) {
    if (o == nullptr || o->asset == nullptr) return QV_ERR_FAILED;
    if ((o->apiFlags & OBJ_API_COLOUR) == 0) return 0;
    o->apiFlags = static_cast<uint8_t>(o->apiFlags & ~OBJ_API_COLOUR);
    // As with the matrix, the API's transform is freed, the timeline's moves into its place and
    // the second pointer is cleared.
    FreeColorTransformSlot(&o->localColor);
    o->localColor = o->timelineColor;
    o->timelineColor = nullptr;
    changed(o);
    return 0;
}

// ---- by target path --------------------------------------------------------------------------------------

FlashDisplayListObj* Play2D_FindObject(Play2DPlayer* p, const char* path) {
    if (p == nullptr || p->rootMovie == nullptr || path == nullptr || *path == '\0') return nullptr;
    // Every part but the last names a clip; the last names any object of that clip.
    const char* last = std::strrchr(path, '.');
    FlashMovie* at = p->rootMovie;
    if (last != nullptr) {
        // Splits at the last dot: "a.b.c" gives the head "a.b" and the last part "c". A head of
        // 128 characters or more does not fit with its terminator, and the object counts as not
        // found.
        size_t n = static_cast<size_t>(last - path);
        char head[128];
        if (n >= sizeof head) return nullptr;
        std::memcpy(head, path, n);
        head[n] = '\0';
        at = p->rootMovie->FindByPath(head);
        ++last;
    } else {
        last = path;
    }
    if (at == nullptr) return nullptr;
    // A clip of that name is preferred; only if there is none are the other children searched,
    // which is how shapes and texts are found.
    if (FlashMovie* m = at->FindByPath(last)) return m;
    return at->FindChild(last);
}

int32_t Play2D_ExistsByPath(Play2DPlayer* p, const char* path) { return Play2D_FindObject(p, path) != nullptr ? 1 : 0; }

int32_t Play2D_SetPositionByPath(Play2DPlayer* p, const char* path, int32_t x, int32_t y) {
    FlashDisplayListObj* o = Play2D_FindObject(p, path);
    return o != nullptr ? Play2D_ObjSetPosition(o, x, y) : QV_ERR_FAILED;
}

int32_t Play2D_GetPositionByPath(Play2DPlayer* p, const char* path, int32_t* x, int32_t* y) {
    FlashDisplayListObj* o = Play2D_FindObject(p, path);
    // A null output pointer is answered with QV_ERR_FAILED here, the same as an unknown path, and
    // not with QV_ERR_ARGUMENT as in Play2D_ObjGetPosition.
    if (o == nullptr || x == nullptr || y == nullptr) return QV_ERR_FAILED;
    return Play2D_ObjGetPosition(o, x, y);
}

int32_t Play2D_ShowByPath(Play2DPlayer* p, const char* path, int32_t show) {
    FlashDisplayListObj* o = Play2D_FindObject(p, path);
    return o != nullptr ? Play2D_ObjShow(o, show) : QV_ERR_FAILED;
}

int32_t Play2D_SetTintByPath(Play2DPlayer* p, const char* path, uint32_t rgb) {
    FlashDisplayListObj* o = Play2D_FindObject(p, path);
    if (o == nullptr) return QV_ERR_FAILED;
    int32_t mul[4], add[4];
    // The present colour is read so that the alpha terms survive. The result needs no test: the
    // call can fail here only for an object without an asset, and Play2D_ObjSetColor refuses that
    // too before it reads the arrays.
    Play2D_ObjGetColor(o, mul, add);
    // With factors of zero the object's own colours drop out and the added terms alone set the
    // tint: 0xFF8000 adds 255, 128 and 0.
    mul[0] = mul[1] = mul[2] = 0;
    add[0] = static_cast<int32_t>(rgb >> 16 & 0xFF);
    add[1] = static_cast<int32_t>(rgb >> 8 & 0xFF);
    add[2] = static_cast<int32_t>(rgb & 0xFF);
    return Play2D_ObjSetColor(o, mul, add);
}

int32_t Play2D_SetOpacityByPath(Play2DPlayer* p, const char* path, int32_t opacity) {
    FlashDisplayListObj* o = Play2D_FindObject(p, path);
    if (o == nullptr) return QV_ERR_FAILED;
    int32_t mul[4], add[4];
    Play2D_ObjGetColor(o, mul, add);
    // Opacity is a 16.16 factor, so 0x8000 is half. The added alpha is cleared to let the factor
    // alone decide, while red, green and blue keep their terms, a tint included.
    mul[3] = opacity;
    add[3] = 0;
    return Play2D_ObjSetColor(o, mul, add);
}
