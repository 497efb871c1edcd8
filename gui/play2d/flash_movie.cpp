// Display objects and the movie timeline: placing, moving and removing children frame by
// frame from the tag data, sprites, labels, the engine's place references, gotos, and the
// frame actions with their target stack.
#include <cstdint>
#include <cstring>

#include "gui/play2d/flash.h"

namespace {

// Sprites placed inside sprites deeper than this are not made: a sprite that places itself
// would otherwise nest without end.
constexpr int32_t kMaxNesting = 16;
// Gotos run the actions of the frame they reach, which may goto again.
constexpr int32_t kMaxActionNesting = 8;
// Counts the action runs that ReadFrame has on the stack, over all players. At the limit a frame
// is still built and shown, but its action blocks are left out.
int32_t s_actionNesting = 0;

// The movies whose tags or actions run now, innermost last.
FlashMovie* s_running[64];
// While this is above zero, FlashMovie_DeleteReleased deletes nothing.
int32_t s_runningCount = 0;

// Scope guard that registers a movie for as long as its tags or actions are being worked on. `ok`
// remembers whether an entry was made, so the destructor takes off only what this guard put on.
struct Running {
    explicit Running(FlashMovie* m) : ok(s_runningCount < 64) {
        if (ok) s_running[s_runningCount++] = m;
    }
    ~Running() {
        if (ok) --s_runningCount;
    }
    bool ok;
};

// Whether a running movie lies in the subtree of `object`.
bool runs_inside(const FlashDisplayListObj* object) {
    // Climbs from each running movie to its root, so the object itself counts as well as its
    // descendants. A movie detached by dispose() has no parent, and the climb ends there.
    for (int32_t i = 0; i < s_runningCount; ++i)
        for (const FlashDisplayListObj* m = s_running[i]; m != nullptr; m = m->parent)
            if (m == object) return true;
    return false;
}

// A child leaves its movie's list: deleted now, or, when it (or something inside it) is
// running, detached and kept until the step is over.
void dispose(FlashDisplayListObj* c) {
    // Only movies can run, so shapes and texts are deleted directly. Deleting a running movie
    // would pull `this` away from the Step, ReadFrame or RunActions calls still on the stack.
    if (c->asset != nullptr && c->asset->characterKind == FLASH_KIND_MOVIE && runs_inside(c)) {
        auto* m = static_cast<FlashMovie*>(c);
        // Makes Stopped() true, which is how the loops still working on this movie learn that they
        // must leave.
        m->released = 1;
        m->parent = nullptr;
        m->nextSibling = nullptr;
        // The player's released list owns the movie from here on, until FlashMovie_DeleteReleased
        // frees it.
        m->nextReleased = m->player->released;
        m->player->released = m;
        return;
    }
    delete c;
}

// Counts the movie itself, so the root gives 1. Place() refuses a sprite when its parent already
// counts kMaxNesting: a parent at 15 may still get a child sprite at 16, which can have no sprites
// of its own.
int32_t nesting_of(const FlashMovie* m) {
    int32_t n = 0;
    for (; m != nullptr; m = m->parent) ++n;
    return n;
}

}  // namespace

// ---- display objects -----------------------------------------------------------------------------------

FlashDisplayListObj::FlashDisplayListObj(Play2DPlayer* p, FlashCharacterAsset* a, FlashMovie* par, uint16_t d)
    : player(p), asset(a), parent(par), depth(d) {
    if (asset != nullptr) asset->AddUse();
    // Place() compares this count with kPlay2DMaxDisplayObjects before it makes another object, so
    // the constructor and destructor must stay paired.
    ++player->liveObjects;
    Play2D_NoteChange(player);
}

// For a movie the derived destructor has run first, so its children are gone by the time the owner
// is told here. The owner is told before the transforms are freed and before the player forgets
// the object.
FlashDisplayListObj::~FlashDisplayListObj() {
    --player->liveObjects;
    if (ownerData != nullptr && player->ownerCallbacks.destroyed != nullptr) {
        void* owner = ownerData;
        ownerData = nullptr;  // told once, however the object goes
        player->ownerCallbacks.destroyed(owner, this);
    }
    FreeMatrixSlot(&localMatrix);
    FreeMatrixSlot(&worldMatrix);
    FreeColorTransformSlot(&localColor);
    FreeColorTransformSlot(&worldColor);
    FreeMatrixSlot(&timelineMatrix);
    FreeColorTransformSlot(&timelineColor);
    Play2D_ForgetObject(player, this);
    Play2D_RemoveTimerObject(player, this);
    if (player->displayList != nullptr) player->displayList->MarkInvalid();
    if (asset != nullptr && asset != player->rootAsset) asset->ReleaseUse();
}

// The parent's world transforms must be up to date first, so callers work from the root downwards.
// Both transforms are computed even if the matrix fails, and the matrix error is the one returned.
// The mirror goes on last, into the world matrix, so children inherit it.
int32_t FlashDisplayListObj::UpdateWorld() {
    const SwfMatrix* base = parent != nullptr ? parent->worldMatrix : &player->rootMatrix;
    int32_t rc = ConcatMatrix(base, localMatrix, &worldMatrix);
    int32_t colour = ConcatColorTransform(parent != nullptr ? parent->worldColor : nullptr, localColor, &worldColor);
    if (asset != nullptr && asset->characterKind == FLASH_KIND_MOVIE) static_cast<FlashMovie*>(this)->ApplyMirror();
    return rc != 0 ? rc : colour;
}

namespace {

// The area (16.16 stage pixels) the shapes and texts of a movie cover under their world
// matrices, widened into `u`.
void content_bounds(FlashMovie* m, SwfRect* u) {
    // Hidden children and clip layers don't count towards the area. Nested movies add their own
    // contents rather than a box of their own.
    for (FlashDisplayListObj* c = m->children; c != nullptr; c = c->nextSibling) {
        if (c->asset == nullptr || c->visible == 0 || c->clipDepth != 0) continue;
        // The box needs current world matrices, and they are taken before the mirror shift is
        // known. EmitEdges computes them again from the shifted parent when it draws.
        c->UpdateWorld();
        const SwfRect* own = nullptr;
        if (c->asset->characterKind == FLASH_KIND_MOVIE) {
            content_bounds(static_cast<FlashMovie*>(c), u);
            continue;
        }
        if (c->asset->characterKind == FLASH_KIND_SHAPE) own = &static_cast<FlashShapeAsset*>(c->asset)->bounds;
        if (c->asset->characterKind == FLASH_KIND_TEXT) own = &static_cast<FlashTextAsset*>(c->asset)->bounds;
        if (own == nullptr) continue;
        SwfRect r;
        TransformedBounds(own, c->worldMatrix != nullptr ? c->worldMatrix : &swfIdentityMatrix, &r, 0);
        if (r.xmin < u->xmin) u->xmin = r.xmin;
        if (r.ymin < u->ymin) u->ymin = r.ymin;
        if (r.xmax > u->xmax) u->xmax = r.xmax;
        if (r.ymax > u->ymax) u->ymax = r.ymax;
    }
}

}  // namespace

// Only stores the setting, with the position in whole pixels. It takes effect the next time
// UpdateWorld runs for this movie.
void FlashMovie::SetMirror(int32_t position, bool positionMode) {
    mirrorPosition = position;
    mirrorFlags = static_cast<uint8_t>(MIRROR_SET | (positionMode ? MIRROR_POSITION : 0));
}

// Works on the matrix that UpdateWorld has just rebuilt. Run twice on the same matrix, the flip
// would undo itself, so it must follow a fresh concatenation.
void FlashMovie::ApplyMirror() {
    if ((mirrorFlags & MIRROR_SET) == 0) return;
    // A null world matrix stands for the identity. The mirror has to change it, so the movie gets
    // a matrix of its own first.
    if (worldMatrix == nullptr && SetMatrixSlot(&swfIdentityMatrix, &worldMatrix) != 0) return;
    SwfMatrix* w = worldMatrix;
    const FlashDisplayList* list = player->displayList;
    // All 16.16 pixels, in 64 bits: the mirror line, where the stage lies in its target,
    // the stage offset.
    const int64_t one = 65536;
    // Doubling is what needs the width: a line at pixel 20000 is 1310720000 in 16.16, and twice
    // that is already beyond 32 bits.
    int64_t line = mirrorPosition * one, ox = list->originX * one, oy = list->originY * one;
    int64_t sx = player->stageOffsetX * one, sy = player->stageOffsetY * one;
    // Results go back to 32 bits clamped to the nearest limit, so a far-off position stays on its
    // own side instead of wrapping round.
    auto fit = [](int64_t v) {
        return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    uint8_t o = player->rotation;
    if ((mirrorFlags & MIRROR_POSITION) != 0) {
        // The content keeps its orientation and moves to where its mirror image would lie.
        SwfRect u{fit(list->stageWidth * one), fit(list->stageHeight * one), 0, 0};
        content_bounds(this, &u);
        // The sum of both edges is twice the centre, so the shift needs no halving. With rotation
        // 0, no origin and the line at 200, content from 20 to 60 gives 400 - 80 = 320 and lands
        // at 340 to 380, where its mirror image would be.
        int64_t xs = int64_t{u.xmin} + u.xmax, ys = int64_t{u.ymin} + u.ymax;
        if (o == 0) w->tx = fit(w->tx + 2 * line - xs - 2 * ox);
        if (o == 1) w->ty = fit(w->ty + 2 * line - ys - 2 * oy);
        // For rotations 2 and 3 the line counts back from the stage offset, so sy - line or sx -
        // line takes the place of line.
        if (o == 2) w->ty = fit(w->ty + 2 * sy - 2 * line - ys - 2 * oy);
        if (o == 3) w->tx = fit(w->tx + 2 * sx - 2 * line - xs - 2 * ox);
        return;
    }
    // Negated as 32-bit terms: the most negative term stays as it is, as it would wrap.
    auto negate = [](int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); };
    // Rotations 1 and 2 flip the vertical output (b, d, ty), the others the horizontal one (a, c,
    // tx). With rotation 0, the line at 100 and no origin, a tx of 30 becomes 200 - 30 = 170. The
    // origin is subtracted twice because the matrix counts from it while the line does not.
    if (o == 1 || o == 2) {
        w->d = negate(w->d);
        w->b = negate(w->b);
        w->ty = fit((o == 1 ? 2 * line : 2 * sy - 2 * line) - 2 * oy - w->ty);
    } else {
        w->a = negate(w->a);
        w->c = negate(w->c);
        w->tx = fit((o == 0 ? 2 * line : 2 * sx - 2 * line) - 2 * ox - w->tx);
    }
}

// Draws shapes and texts; other kinds put nothing on the stage here, and movies override this
// method.
void FlashDisplayListObj::EmitEdges(FlashDisplayList* list, int32_t* order) {
    if (visible == 0 || asset == nullptr) return;
    // Without its world transforms the object would be drawn in the wrong place: the build
    // stops instead.
    if (asset->characterKind == FLASH_KIND_SHAPE) {
        if (int32_t rc = UpdateWorld(); rc != 0) return list->FailBuild(rc);
        // The counter is shared by the whole tree walk and raised before use, so whatever is drawn
        // later gets a higher number than everything below it.
        static_cast<FlashShapeAsset*>(asset)->Draw(list, this, ++*order);
    } else if (asset->characterKind == FLASH_KIND_TEXT) {
        if (int32_t rc = UpdateWorld(); rc != 0) return list->FailBuild(rc);
        static_cast<FlashTextAsset*>(asset)->Draw(list, this, ++*order);
    }
}

// ---- movies --------------------------------------------------------------------------------------------

FlashMovie::FlashMovie(Play2DPlayer* p, FlashMovieAsset* a, FlashMovie* par, uint16_t d) : FlashDisplayListObj(p, a, par, d) {}

// Children go first, while this movie is still whole and they can still reach it as their parent.
FlashMovie::~FlashMovie() {
    RemoveAllChildren();
    Play2D_CancelQueuedActions(player, this);
    // Entries are blanked, not removed: running action blocks count on the depth of the stack.
    // top() then returns null and the actions aimed at this movie do nothing.
    for (uint8_t i = 0; i < player->targetCount; ++i)
        if (player->targetStack[i] == this) player->targetStack[i] = nullptr;
}

void FlashMovie::RemoveAllChildren() {
    while (children != nullptr) {
        FlashDisplayListObj* c = children;
        // Unlinked before disposal, because deleting a child can call the owner, who must not find
        // a half-deleted object in the list.
        children = c->nextSibling;
        dispose(c);
    }
}

// Takes the movie back to before its first frame: no children, cursor at the start of the tags,
// frame -1. Whether it plays is left as it was, and the caller reads the frames it wants next.
void FlashMovie::Rewind() {
    ++player->frameReads;
    Play2D_NoteChange(player);
    // Has to be worked out before the children go. Removing a child that still counted as playing
    // may leave the whole subtree stopped, and nobody else would report that.
    bool unreported = false;
    for (FlashDisplayListObj* c = children; c != nullptr; c = c->nextSibling)
        if (c->asset != nullptr && c->asset->characterKind == FLASH_KIND_MOVIE &&
            (static_cast<FlashMovie*>(c)->stopState & MOVIE_STOP_REPORTED) == 0)
            unreported = true;
    RemoveAllChildren();
    cursor = 0;
    currentFrame = -1;
    if (unreported) ReevaluateStopped(nullptr);
}

// ---- the stopped state of a subtree ------------------------------------------------------------------

void FlashMovie::Play() {
    // A movie that plays already has nothing new to tell. A change goes upwards only if this movie
    // had been reported as stopped, since otherwise the movies above count it as playing anyway.
    if (playing != 0) return;
    playing = 1;
    if ((stopState & MOVIE_STOP_REPORTED) != 0) {
        stopState = static_cast<uint8_t>(stopState & ~MOVIE_STOP_REPORTED);
        ReportPlaying();
    }
}

void FlashMovie::Stop() {
    // If children are still playing, the report waits: ReevaluateStopped makes it once the last of
    // them has stopped.
    playing = 0;
    if ((stopState & MOVIE_CHILDREN_STOPPED) != 0) {
        stopState |= MOVIE_STOP_REPORTED;
        ReportStopped();  // again when it was reported already
    }
}

// Checks whether all child movies are now reported as stopped and passes the news up. `ignore` is
// the child that is reporting. If the root is stopped with children A (reported) and B (playing),
// B's Stop() leads here, finds A done, marks the root and tells the owner.
void FlashMovie::ReevaluateStopped(const FlashMovie* ignore) {
    // Already known, so nothing is sent up a second time.
    if ((stopState & MOVIE_CHILDREN_STOPPED) != 0) return;
    for (FlashDisplayListObj* c = children; c != nullptr; c = c->nextSibling)
        if (c != ignore && c->asset != nullptr && c->asset->characterKind == FLASH_KIND_MOVIE &&
            (static_cast<FlashMovie*>(c)->stopState & MOVIE_STOP_REPORTED) == 0)
            return;
    stopState |= MOVIE_CHILDREN_STOPPED;
    // A movie that still plays itself only gets the mark about its children; its own Stop() finds
    // the mark later and reports.
    if (playing == 0) {
        stopState |= MOVIE_STOP_REPORTED;
        ReportStopped();
    }
}

// Not the same as a paused movie, which has `playing` at 0. This means the movie is out of the
// tree or its player has ended, and work on it must break off.
bool FlashMovie::Stopped() const { return released != 0 || player->halted != 0; }

void FlashMovie::ReportStopped() {
    if (Stopped()) return;  // off the tree (or the player's end): nobody above it to tell
    if (parent != nullptr) {
        parent->ReevaluateStopped(this);
        return;
    }
    // Only the root's owner hears about the subtree, with 1 for stopped here and 0 for playing in
    // ReportPlaying.
    if (player->rootMovie == this && ownerData != nullptr && player->ownerCallbacks.movieState != nullptr)
        player->ownerCallbacks.movieState(ownerData, this, 1);
}

void FlashMovie::ReportPlaying() {
    // A hidden movie does not wake the movies above it.
    if (Stopped() || visible == 0) return;
    if (parent == nullptr) {
        if (player->rootMovie == this && ownerData != nullptr && player->ownerCallbacks.movieState != nullptr)
            player->ownerCallbacks.movieState(ownerData, this, 0);
        return;
    }
    // The parent loses both marks, as one of its children plays again. The climb goes on only if
    // the parent had been reported as stopped; if not, the movies above it never counted it as
    // stopped.
    FlashMovie* up = parent;
    bool reported = (up->stopState & MOVIE_STOP_REPORTED) != 0;
    up->stopState = static_cast<uint8_t>(up->stopState & ~(MOVIE_CHILDREN_STOPPED | MOVIE_STOP_REPORTED));
    if (reported) up->ReportPlaying();
}

// World transforms are computed on the way down, so each child finds its parent's ready. The clip
// is saved on entry and put back on exit, so a clip layer does not reach beyond the children of
// this movie.
void FlashMovie::EmitEdges(FlashDisplayList* list, int32_t* order) {
    if (visible == 0) return;
    if (int32_t rc = UpdateWorld(); rc != 0) return list->FailBuild(rc);
    // A child with a clip depth is a clip layer: not drawn, it limits the siblings above it
    // up to that depth to its rectangle.
    uint8_t outer = list->CurrentClip();
    // The highest depth the present clip layer covers, 0 for none. A layer with clip depth 7 at
    // depth 3 limits the siblings at 4 to 7, and the one at 8 gets the outer clip back. This
    // relies on the list being sorted by depth.
    uint16_t layerEnd = 0;
    for (FlashDisplayListObj* c = children; c != nullptr && !list->BuildFailed(); c = c->nextSibling) {
        if (layerEnd != 0 && c->depth > layerEnd) {
            layerEnd = 0;
            list->SetCurrentClip(outer);
        }
        if (c->clipDepth != 0) {
            if (list->Masking()) continue;  // a layer inside a layer adds nothing to its shape
            // Built on the outer clip, not on the one in force, so a layer that begins inside
            // another's range takes over from it.
            uint8_t index = list->AddClipLayer(c, outer);
            list->SetCurrentClip(index);
            layerEnd = c->clipDepth;
            continue;
        }
        c->EmitEdges(list, order);
    }
    list->SetCurrentClip(outer);
}

// Takes the first match in depth order, of any kind, so a caller that needs a movie must check the
// kind.
FlashDisplayListObj* FlashMovie::FindChild(const char* n) const {
    for (FlashDisplayListObj* c = children; c != nullptr; c = c->nextSibling)
        if (std::strcmp(c->name, n) == 0) return c;
    return nullptr;
}

// The count of matches lives in the player and runs on through the recursion, so `nth` counts over
// the whole subtree. It is not reset here, and nth 0 means the first match only if the count
// starts at zero.
FlashMovie* FlashMovie::FindChildNth(const char* n, bool deep, uint16_t nth) {
    for (FlashDisplayListObj* c = children; c != nullptr; c = c->nextSibling)
        if (c->asset != nullptr && c->asset->characterKind == FLASH_KIND_MOVIE && std::strcmp(c->name, n) == 0 &&
            ++player->matchCounter == nth + 1)
            return static_cast<FlashMovie*>(c);
    if (!deep) return nullptr;
    // All direct children have been tried by now, so a match at this level comes before any deeper
    // one.
    for (FlashDisplayListObj* c = children; c != nullptr; c = c->nextSibling)
        if (c->asset != nullptr && c->asset->characterKind == FLASH_KIND_MOVIE) {
            FlashMovie* found = static_cast<FlashMovie*>(c)->FindChildNth(n, true, nth);
            if (found != nullptr) return found;
        }
    return nullptr;
}

FlashMovie* FlashMovie::FindByPathNth(const char* path, uint16_t nth) {
    FlashMovie* at = this;
    const char* p = path;
    while (at != nullptr) {
        const char* dot = std::strchr(p, '.');
        size_t n = dot != nullptr ? static_cast<size_t>(dot - p) : std::strlen(p);
        // Everything after "*." is taken as one name and searched for in the whole subtree, so
        // "*.ok" finds an "ok" at any depth. A lone "*" names nothing.
        if (n == 1 && *p == '*') return p[1] == '.' ? at->FindChildNth(p + 2, true, nth) : nullptr;
        char part[32];
        // A part may have at most 31 characters, as the terminating zero needs the last place.
        if (n >= sizeof part) return nullptr;
        std::memcpy(part, p, n);
        part[n] = '\0';
        at = at->FindChildNth(part, false, nth);
        if (dot == nullptr) break;
        p = dot + 1;
    }
    return at;
}

// Follows a dotted path from this movie. An empty path gives the movie itself, and "_parent" from
// the root gives null, which ends the walk.
FlashMovie* FlashMovie::FindByPath(const char* path) {
    FlashMovie* at = this;
    const char* p = path;
    while (at != nullptr && *p != '\0') {
        const char* dot = std::strchr(p, '.');
        size_t n = dot != nullptr ? static_cast<size_t>(dot - p) : std::strlen(p);
        char part[32];
        if (n >= sizeof part) return nullptr;
        std::memcpy(part, p, n);
        part[n] = '\0';
        // These names restart at the root wherever they stand in the path, whatever came before
        // them.
        if (std::strcmp(part, "_root") == 0 || std::strcmp(part, "_level0") == 0) {
            at = player->rootMovie;
        } else if (std::strcmp(part, "_parent") == 0) {
            at = at->parent;
        } else if (std::strcmp(part, "this") != 0) {
            FlashDisplayListObj* c = at->FindChild(part);
            // Only a movie can be a step of the path or its result; a shape or text of that name
            // ends the search.
            if (c == nullptr || c->asset == nullptr || c->asset->characterKind != FLASH_KIND_MOVIE) return nullptr;
            at = static_cast<FlashMovie*>(c);
        }
        p += n;
        // A dot at the end is passed over, so "menu." finds the same movie as "menu".
        if (*p == '.') ++p;
    }
    return at;
}

void FlashMovie::RemoveAt(uint16_t d) {
    // Walking the links rather than the objects lets the first child be unlinked like any other.
    for (FlashDisplayListObj** link = &children; *link != nullptr; link = &(*link)->nextSibling)
        if ((*link)->depth == d) {
            FlashDisplayListObj* gone = *link;
            *link = gone->nextSibling;
            // Read before dispose(), which may delete the object. The check on the siblings must
            // wait until it is out of the list.
            bool unreported = gone->asset != nullptr && gone->asset->characterKind == FLASH_KIND_MOVIE &&
                              (static_cast<FlashMovie*>(gone)->stopState & MOVIE_STOP_REPORTED) == 0;
            dispose(gone);
            if (unreported) ReevaluateStopped(nullptr);
            return;
        }
}

// Reads the whole record before it touches the list, so a truncated tag leaves the children as
// they were. After that it makes, replaces or just updates the object at the given depth; a new
// sprite also builds its first frame before this returns.
int32_t FlashMovie::Place(const uint8_t* body, uint32_t length, bool second) {
    SwfReader r(body, length);
    uint8_t flags = 0x02;  // PlaceObject always names a character
    uint16_t id = 0;
    if (second) {
        flags = r.ReadU8();
    }
    uint16_t d = 0;
    if (second) {
        d = r.ReadU16();
        if ((flags & 0x02) != 0) id = r.ReadU16();
    } else {
        id = r.ReadU16();
        d = r.ReadU16();
    }
    if (r.Failed()) return PLAY2D_ERR_TRUNCATED;
    SwfMatrix m = swfIdentityMatrix;
    bool hasMatrix = !second || (flags & 0x04) != 0;
    if (hasMatrix) r.ReadMatrix(&m);
    SwfColorTransform cx = swfIdentityCXForm;
    bool hasColour = false;
    // The older record has no flag for its colour transform: bytes left over after the matrix mean
    // that there is one.
    if (second ? (flags & 0x08) != 0 : r.Remaining() > 0) hasColour = r.ReadColorTransform(&cx, second) == 0;
    uint16_t ratio = 0;
    if (second && (flags & 0x10) != 0) ratio = r.ReadU16();
    const char* instance = "";
    if (second && (flags & 0x20) != 0) instance = r.ReadString();
    uint16_t clip = 0;
    if (second && (flags & 0x40) != 0) clip = r.ReadU16();
    if (r.Failed()) return PLAY2D_ERR_TRUNCATED;

    FlashDisplayListObj* existing = nullptr;
    for (FlashDisplayListObj* c = children; c != nullptr; c = c->nextSibling)
        if (c->depth == d) existing = c;
    FlashDisplayListObj* target = existing;
    bool move = second && (flags & 0x01) != 0;
    // A move that names the character already there only updates the object, so a sprite keeps its
    // frame and its children. Another character makes a new object, and a record without a
    // character changes whatever is at that depth.
    if ((flags & 0x02) != 0 && !(move && existing != nullptr && existing->asset != nullptr &&
                                 existing->asset->characterId == id)) {
        FlashCharacterAsset* a = player->dictionary->Find(id);
        if (a == nullptr) return 0;  // nothing to show for a character that is not defined
        if (player->liveObjects >= kPlay2DMaxDisplayObjects) return 0;  // past the bound: not made
        FlashDisplayListObj* made = nullptr;
        if (a->characterKind == FLASH_KIND_MOVIE) {
            if (nesting_of(this) >= kMaxNesting) return 0;
            made = new FlashMovie(player, static_cast<FlashMovieAsset*>(a), this, d);
        } else {
            made = new FlashDisplayListObj(player, a, this, d);
        }
        if (made == nullptr) return QV_ERR_MEMORY;
        made->ownerTag = 1;
        if (move && existing != nullptr) {
            // The replacement keeps the transforms of the object it replaces.
            SetMatrixSlot(existing->localMatrix, &made->localMatrix);
            if (existing->localColor != nullptr) SetColorTransformSlot(existing->localColor, &made->localColor);
            std::memcpy(made->name, existing->name, sizeof made->name);
            made->clipDepth = existing->clipDepth;
        }
        // Comes after the transforms and the name have been copied, as it may delete the old
        // object. From here on `existing` is only compared, not read.
        if (existing != nullptr) RemoveAt(d);
        // Keeps the list in ascending depth, which drawing order, clip ranges and the child loop
        // in Step() all depend on.
        FlashDisplayListObj** link = &children;
        while (*link != nullptr && (*link)->depth < d) link = &(*link)->nextSibling;
        made->nextSibling = *link;
        *link = made;
        target = made;
        if (a->characterKind == FLASH_KIND_MOVIE && visible != 0) {
            // A new clip plays: this movie no longer counts as stopped.
            bool reported = (stopState & MOVIE_STOP_REPORTED) != 0;
            stopState = static_cast<uint8_t>(stopState & ~(MOVIE_CHILDREN_STOPPED | MOVIE_STOP_REPORTED));
            if (reported) ReportPlaying();
            if (Stopped()) return 0;  // the owner told of it ended the player: the tag's data may be gone
        }
    }
    // The record moves an object at a depth where there is none.
    if (target == nullptr) return 0;
    // When the API has set a transform, the timeline's value goes into a separate slot.
    // UpdateWorld reads only the local ones, so the API's setting stays in force while the
    // timeline's is still kept.
    SwfMatrix** matrixSlot = (target->apiFlags & OBJ_API_MATRIX) != 0 ? &target->timelineMatrix : &target->localMatrix;
    SwfColorTransform** colourSlot =
        (target->apiFlags & OBJ_API_COLOUR) != 0 ? &target->timelineColor : &target->localColor;
    if (hasMatrix && SetMatrixSlot(&m, matrixSlot) != 0) return QV_ERR_MEMORY;
    if (hasColour && SetColorTransformSlot(&cx, colourSlot) != 0) return QV_ERR_MEMORY;
    if (second && (flags & 0x10) != 0) target->ratio = ratio;
    if (second && (flags & 0x20) != 0) {
        std::strncpy(target->name, instance, sizeof target->name - 1);
        target->name[sizeof target->name - 1] = '\0';
    }
    if (second && (flags & 0x40) != 0) target->clipDepth = clip;
    // Builds the sprite's first frame within this same tag, so its contents are there when the
    // parent's frame is done. Its error is not passed on: broken sprite data does not stop the
    // parent.
    if (target != existing && target->asset->characterKind == FLASH_KIND_MOVIE) {
        auto* sprite = static_cast<FlashMovie*>(target);
        sprite->UpdateWorld();
        sprite->Step();
    }
    return 0;
}

// Turns a definition tag into a character in the player's dictionary.
int32_t FlashMovie::Define(uint16_t code, const uint8_t* body, uint32_t length, uint32_t offset) {
    if (length < 2) return PLAY2D_ERR_TRUNCATED;
    uint16_t id = static_cast<uint16_t>(body[0] | body[1] << 8);
    // The first definition of an id stays. Tags are read again after each Rewind(), and this keeps
    // them from making the same character twice.
    if (player->dictionary->Contains(id)) return 0;
    SwfDataHolder* h = &player->data;
    FlashCharacterAsset* c = nullptr;
    switch (code) {
    case 2: case 22: case 32:
        // Characters hold their place in the player's data, counted past the id. A body at offset
        // 100 with 50 bytes gives 102 and 48; a sprite also skips its frame count and gets 104 and
        // 46.
        c = new FlashShapeAsset(id, h, offset + 2, length - 2, static_cast<uint8_t>(code));
        break;
    case 20: case 36:
        c = new FlashBitmapAsset(id, h, offset + 2, length - 2, static_cast<uint8_t>(code));
        break;
    case 13: case 48:
        c = new FlashFontAsset(id, h, offset + 2, length - 2, static_cast<uint8_t>(code));
        break;
    case 11: case 33: {
        auto* t = new FlashTextAsset(id, h, offset + 2, length - 2, static_cast<uint8_t>(code));
        // 0x10000 is 1.0 in 16.16, so an unscaled load leaves the text alone.
        if (t != nullptr && (player->loadScaleX != 0x10000 || player->loadScaleY != 0x10000))
            t->SetScale(player->loadScaleX, player->loadScaleY);
        c = t;
        break;
    }
    case 39: {
        if (length < 4) return PLAY2D_ERR_TRUNCATED;
        if (parent != nullptr) return 0;  // sprites are defined by the root timeline only
        uint16_t frames = static_cast<uint16_t>(body[2] | body[3] << 8);
        c = new FlashMovieAsset(id, h, offset + 4, length - 4, frames);
        break;
    }
    default: return QV_ERR_MEMORY;  // recognised definitions that make no character here
    }
    if (c == nullptr) return QV_ERR_MEMORY;
    player->dictionary->Add(c);
    // Add() returns nothing, so the lookup shows whether the dictionary took the character. If it
    // did not, it still belongs to this method.
    if (!player->dictionary->Contains(id)) delete c;
    return 0;
}

// Applies one tag to this movie. Unknown codes count as success, so a timeline with tags this
// player does not use still plays.
int32_t FlashMovie::ExecuteTag(uint16_t code, const uint8_t* body, uint32_t length, uint32_t tagOffset, bool actions,
                               int32_t nesting) {
    (void)actions;
    switch (code) {
    case 4: return Place(body, length, false);
    case 26: return Place(body, length, true);
    case 5:
        // The depth is the second word. The character id before it is not needed, as a depth holds
        // one object at most.
        if (length < 4) return PLAY2D_ERR_TRUNCATED;
        RemoveAt(static_cast<uint16_t>(body[2] | body[3] << 8));
        return 0;
    case 28:
        if (length < 2) return PLAY2D_ERR_TRUNCATED;
        RemoveAt(static_cast<uint16_t>(body[0] | body[1] << 8));
        return 0;
    case 9:
        if (length < 3) return PLAY2D_ERR_TRUNCATED;
        // Sprites cannot change the stage colour. The bytes go in above a fixed 0xFF in the lowest
        // byte, so 0x11 0x22 0x33 becomes 0x332211FF.
        if (parent == nullptr)
            player->backgroundColour = 0xFFu | static_cast<uint32_t>(body[0]) << 8 | static_cast<uint32_t>(body[1]) << 16 |
                                       static_cast<uint32_t>(body[2]) << 24;
        return 0;
    case 2: case 22: case 32: case 20: case 36: case 39: case 13: case 48: case 11: case 33: case 6: case 7: case 8: case 21: case 34: case 35:
        // The offset is a pointer difference, so the body must lie inside the player's data and
        // cannot be a copy.
        return Define(code, body, length, static_cast<uint32_t>(body - player->data.bytes));
    case 1023: {
        // The engine's place reference: the PlaceObject record at an offset of the body.
        if (nesting > 0 || length < 4) return PLAY2D_ERR_TRUNCATED;
        // The offset counts from the start of the player's whole data, not from this tag or
        // sprite.
        uint32_t at = static_cast<uint32_t>(body[0]) | static_cast<uint32_t>(body[1]) << 8 |
                      static_cast<uint32_t>(body[2]) << 16 | static_cast<uint32_t>(body[3]) << 24;
        if (at >= player->data.length) return PLAY2D_ERR_TRUNCATED;
        SwfReader r(player->data.bytes, player->data.length);
        r.Seek(at);
        uint16_t c = 0;
        uint32_t n = 0;
        int32_t rc = r.ReadRecordHeader(&c, &n);
        if (rc != 0) return PLAY2D_ERR_TRUNCATED;
        // Only the two place records may be referred to, so a reference cannot lead to another
        // reference.
        if ((c != 4 && c != 26) || n > r.Remaining()) return PLAY2D_ERR_TRUNCATED;
        return ExecuteTag(c, r.cursor, n, at, false, nesting + 1);
    }
    default: (void)tagOffset; return 0;  // skipped by its length
    }
}

// Does nothing while any movie is running, so it has to be called again once the outermost step is
// over. Each movie leaves the list before it is deleted.
void FlashMovie_DeleteReleased(Play2DPlayer* p) {
    if (s_runningCount != 0) return;
    while (p->released != nullptr) {
        FlashMovie* m = p->released;
        p->released = m->nextReleased;
        delete m;
    }
}

// Applies the tags from the cursor up to the end of the next frame. The action blocks are only
// collected on the way and run at the end, so they see the finished frame and its number.
int32_t FlashMovie::ReadFrame(bool actions) {
    if (Stopped()) return 0;
    ++player->frameReads;
    Play2D_NoteChange(player);
    // Placing a sprite runs its actions, which may remove this very movie. The guard keeps it in
    // memory until this method returns.
    Running running(this);
    FlashMovieAsset* a = Asset();
    SwfReader r(a->Data(), a->dataLength);
    r.Seek(cursor);
    struct Block {
        const uint8_t* at;
        uint32_t length;
    };
    // Blocks are pointers into the tag data, not copies. A frame keeps up to sixteen; later ones
    // are not run.
    Block blocks[16];
    uint32_t blockCount = 0;
    for (;;) {
        uint16_t code = 0;
        uint32_t length = 0;
        uint32_t tagOffset = static_cast<uint32_t>(r.Position());
        int32_t rc = r.ReadRecordHeader(&code, &length);
        if (rc != 0) return rc;
        if (length > r.Remaining()) return PLAY2D_ERR_TRUNCATED;  // the tag runs past the data
        const uint8_t* body = r.cursor;
        r.Skip(length);
        // Moved on before the tag is carried out, so a later read goes on after this tag even if
        // the tag fails.
        cursor = static_cast<uint32_t>(r.Position());
        if (code == 0) return PLAY2D_ERR_END;
        if (code == 1) {
            // The number goes up only when the frame is complete. Until then the tags belong to
            // currentFrame + 1, which is why labels are stored with that number.
            ++currentFrame;
            if (currentFrame > a->maxFrameSeen) a->maxFrameSeen = currentFrame;
            break;
        }
        if (code == 43) {
            const void* nul = std::memchr(body, 0, length);
            if (nul != nullptr) a->AddLabel(reinterpret_cast<const char*>(body), currentFrame + 1, tagOffset);
            continue;
        }
        if (code == 12) {
            if (actions && blockCount < 16) blocks[blockCount++] = Block{body, length};
            continue;
        }
        rc = ExecuteTag(code, body, length, tagOffset, actions, 0);
        if (rc != 0) return rc;
        // The tag may have led to actions or owner calls that removed this movie or ended the
        // player, and then the data must not be read on.
        if (Stopped()) return 0;
    }
    if (actions && s_actionNesting < kMaxActionNesting) {
        ++s_actionNesting;
        for (uint32_t i = 0; i < blockCount && !Stopped(); ++i) RunActions(this, blocks[i].at, blocks[i].length);
        --s_actionNesting;
    }
    return 0;
}

// Advances this movie by one frame if it plays, then steps its child movies. A stopped movie still
// steps its children.
int32_t FlashMovie::Step() {
    if (Stopped()) return 0;
    Running running(this);
    // The marks for an own play or stop last for one step only.
    movieFlags = 0;
    int32_t rc = 0;
    // Holds back this movie's own frame once; its children step all the same.
    bool skip = skipNextStep != 0;
    skipNextStep = 0;
    // A movie with no frame yet gets its first one even if it is stopped, as it would otherwise
    // have nothing to show.
    if (!skip && (playing != 0 || currentFrame < 0)) {
        uint16_t frames = Asset()->frameCount;
        if (currentFrame >= 0 && currentFrame + 1 >= frames) {
            if (frames <= 1) {
                // A one-frame movie stays where it is (stopped after it was built, below).
            } else {
                // Back to the start after the last frame: with 3 frames and currentFrame at 2, the
                // movie is cleared and ends this step on frame 0.
                Rewind();
                rc = ReadFrame(true);
            }
        } else {
            rc = ReadFrame(true);
            if (rc == PLAY2D_ERR_END) {
                // Fewer frames than the header said: this is the last one.
                Asset()->frameCount = static_cast<uint16_t>(currentFrame + 1 > 0 ? currentFrame + 1 : 1);
                rc = 0;
            }
        }

        // With only one frame there is nothing left to play, so the movie counts as stopped and
        // its parent can be reported as stopped too.
        if (rc == 0 && !Stopped() && currentFrame >= 0 && Asset()->frameCount == 1 && playing != 0) Stop();
    }
    if (Stopped()) return rc;
    // Children step in depth order; actions may change the list, so each next child is
    // looked up again by depth.
    int32_t lastDepth = -1;
    // If the children are at 1, 5 and 9, and the actions of 5 remove 9 and place one at 7, the
    // next to step is 7. Keeping a pointer to the next child would leave it pointing at a removed
    // object.
    for (;;) {
        FlashDisplayListObj* c = children;
        while (c != nullptr && c->depth <= lastDepth) c = c->nextSibling;
        if (c == nullptr) break;
        lastDepth = c->depth;
        if (c->asset != nullptr && c->asset->characterKind == FLASH_KIND_MOVIE) {
            int32_t crc = static_cast<FlashMovie*>(c)->Step();
            // The first error is kept, and the other children still get their step.
            if (rc == 0) rc = crc;
        }
    }
    return rc;
}

// Frames count from 0. Each frame only holds changes to the one before, so going back means
// starting over: from 7 to 3 the movie rewinds, reads 0, 1 and 2 without actions, then 3 with
// them.
int32_t FlashMovie::GotoFrame(int32_t frame) {
    if (player->halted != 0) return 0;
    if (frame < 0 || frame >= Asset()->frameCount) return PLAY2D_ERR_UNREACHABLE;
    // Going to the present frame does nothing, and its actions do not run again.
    if (frame == currentFrame) return 0;
    if (frame < currentFrame) Rewind();
    Running running(this);
    // The frames on the way are read without their actions; the reached frame's actions
    // run once, even when they move this movie elsewhere.
    uint8_t ownBefore = movieFlags & (MOVIE_PLAYED | MOVIE_STOPPED);
    while (currentFrame < frame && !Stopped()) {
        bool last = currentFrame + 1 == frame;
        int32_t rc = ReadFrame(last);
        // The data ended before the frame that the header promised. The movie stays at the last
        // frame it could read.
        if (rc != 0) return rc == PLAY2D_ERR_END ? PLAY2D_ERR_UNREACHABLE : rc;
        if (last) break;
    }
    // The rebuilt frame may have changed the subtree's stopped state; an own Play or Stop
    // of the reached frame has reported it already.
    if (!Stopped() && (movieFlags & (MOVIE_PLAYED | MOVIE_STOPPED)) == ownBefore) {
        if (playing == 0 && (stopState & MOVIE_CHILDREN_STOPPED) != 0) {
            stopState |= MOVIE_STOP_REPORTED;
            ReportStopped();
        } else if (playing != 0 && (stopState & MOVIE_STOP_REPORTED) != 0) {
            stopState = static_cast<uint8_t>(stopState & ~MOVIE_STOP_REPORTED);
            ReportPlaying();
        }
    }
    return 0;
}

// Looks the label up in the asset, which all instances of the sprite share, so the scan is done
// once for all of them.
int32_t FlashMovie::GotoLabel(const char* label, bool exact) {
    if (player->halted != 0) return 0;
    FlashMovieAsset* a = Asset();
    if (a->labelsComplete == 0) {
        // Scan the whole timeline once for its labels.
        SwfReader r(a->Data(), a->dataLength);
        int32_t frame = 0;
        for (;;) {
            uint16_t code = 0;
            uint32_t length = 0;
            uint32_t at = static_cast<uint32_t>(r.Position());
            if (r.ReadRecordHeader(&code, &length) != 0 || length > r.Remaining() || code == 0) break;
            // Frames up to maxFrameSeen added their labels when they were played, so only later
            // ones are added here.
            if (code == 43 && std::memchr(r.cursor, 0, length) != nullptr && frame > a->maxFrameSeen)
                a->AddLabel(reinterpret_cast<const char*>(r.cursor), frame, at);
            if (code == 1) ++frame;
            r.Skip(length);
        }
        // `frame` counts the frame ends passed, so after five of them the last frame is 4.
        if (frame - 1 > a->maxFrameSeen) a->maxFrameSeen = frame - 1;
        a->labelsComplete = 1;
    }
    const LabelCacheEntry* e = a->FindLabel(label, exact);
    if (e == nullptr) return PLAY2D_ERR_UNREACHABLE;
    return GotoFrame(e->frame);
}

// ---- frame actions -----------------------------------------------------------------------------------

namespace {

// Leaves the stack as it is when all ten places are taken, and says so through `pushed`.
void push(Play2DPlayer* p, FlashMovie* m, bool* pushed) {
    *pushed = false;
    if (p->targetCount < 10) {
        p->targetStack[p->targetCount++] = m;
        *pushed = true;
    }
}

// Without any target the actions apply to the running movie itself.
FlashMovie* top(Play2DPlayer* p, FlashMovie* self) {
    if (p->targetCount == 0) return self;
    FlashMovie* t = p->targetStack[p->targetCount - 1];
    return t;  // null when the movie it named went away
}

// Once the running movie's own actions have played or stopped it in this step, a later goto leaves
// the playing state alone. The mark is set only when the movie acts on itself, not on another
// target.
void play_or_stop(FlashMovie* running, FlashMovie* t, bool play) {
    if ((running->movieFlags & (MOVIE_PLAYED | MOVIE_STOPPED)) != 0) return;
    if (play) t->Play();
    else t->Stop();
    if (t == running) running->movieFlags |= play ? MOVIE_PLAYED : MOVIE_STOPPED;
}

}  // namespace

// Runs one action block. The movie goes onto the target stack first and so is the target until
// SetTarget names another. Codes from 0x80 on carry a 16-bit length and operands; lower ones are a
// single byte.
int32_t RunActions(FlashMovie* movie, const uint8_t* block, uint32_t length) {
    Play2DPlayer* p = movie->player;
    Running running(movie);
    uint8_t entryDepth = p->targetCount;
    bool pushed = false;
    push(p, movie, &pushed);
    uint32_t skip = 0;
    SwfReader r(block, length);
    while (r.Remaining() > 0 && !movie->Stopped()) {
        uint8_t code = r.ReadU8();
        if (code == 0) break;
        uint32_t n = 0;
        if (code >= 0x80) {
            n = r.ReadU16();
            if (r.Failed() || n > r.Remaining()) break;  // an action that runs past the block
        }
        const uint8_t* data = r.cursor;
        // Counts actions, not bytes: with 2, the next two actions are passed over together with
        // their operands.
        if (skip > 0) {
            --skip;
            r.Skip(n);
            continue;
        }
        // Looked up afresh for each action, since the one before may have changed the target or
        // removed the movie it named.
        FlashMovie* t = top(p, movie);
        switch (code) {
        case 0x04:
            if (t != nullptr) {
                // On the last frame this stops the target instead of going round to the first.
                if (t->currentFrame < t->Asset()->frameCount - 1) t->GotoFrame(t->currentFrame + 1);
                else t->Stop();
            }
            break;
        case 0x05:
            if (t != nullptr) {
                if (t->currentFrame <= 0) t->Stop();
                else t->GotoFrame(t->currentFrame - 1);
            }
            break;
        case 0x06:
            if (t != nullptr) t->Play();
            if (t == movie || p->targetCount == 0) movie->movieFlags |= MOVIE_PLAYED;
            break;
        case 0x07:
            if (t != nullptr) t->Stop();
            if (t == movie) movie->movieFlags |= MOVIE_STOPPED;
            break;
        case 0x81: {
            if (n < 2) break;
            // Low byte first: 0x0C 0x01 is frame 268.
            int32_t frame = data[0] | data[1] << 8;
            r.Skip(n);
            // A play action right behind the goto belongs to it and is used up here. Without one,
            // the goto leaves the target stopped.
            bool play = r.Remaining() > 0 && *r.cursor == 0x06;
            if (play) r.Skip(1);
            if (t != nullptr) {
                t->GotoFrame(frame);
                play_or_stop(movie, t, play);
            }
            // The operands are skipped already, so the common skip at the end of the loop must not
            // run again.
            continue;
        }
        case 0x83: {
            // Both strings must end inside this action's operands, or the callback would read on
            // into whatever follows.
            const void* end1 = std::memchr(data, 0, n);
            const void* end2 = end1 != nullptr ? std::memchr(static_cast<const uint8_t*>(end1) + 1, 0,
                                                             n - static_cast<uint32_t>(static_cast<const uint8_t*>(end1) + 1 - data))
                                               : nullptr;
            if (end2 != nullptr && p->urlCallback != nullptr)
                p->urlCallback(p->urlUser, movie->ownerData, reinterpret_cast<const char*>(data),
                               static_cast<const char*>(end1) + 1);
            break;
        }
        case 0x8A:
            if (n >= 3) skip = movie->currentFrame == (data[0] | data[1] << 8) ? 0 : data[2];
            break;
        case 0x8B:
            if (std::memchr(data, 0, n) != nullptr) SetTarget(movie, reinterpret_cast<const char*>(data));
            break;
        case 0x8C: {
            if (std::memchr(data, 0, n) == nullptr) break;
            // Skipped before looking for a play action, as in the frame goto; `data` still points
            // to the label.
            r.Skip(n);
            bool play = r.Remaining() > 0 && *r.cursor == 0x06;
            if (play) r.Skip(1);
            if (t != nullptr) {
                t->GotoLabel(reinterpret_cast<const char*>(data), true);
                play_or_stop(movie, t, play);
            }
            continue;
        }
        default: break;
        }
        r.Skip(n);
    }
    // Takes off the entry for the movie itself. Targets set by the block come off through
    // SetTarget with an empty path while it runs.
    if (p->targetCount > 0) --p->targetCount;
    // A block cut short because its movie was removed leaves no targets behind.
    if (movie->Stopped() && p->targetCount > entryDepth) p->targetCount = entryDepth;
    (void)pushed;
    return 0;
}

// Turns a slash path into the dotted form of FindByPath and puts the movie found on the target
// stack. An empty path ends the last target instead, and "/" alone means the root.
int32_t SetTarget(FlashMovie* movie, const char* path) {
    Play2DPlayer* p = movie->player;
    if (path[0] == '/') {
        if (path[1] == '\0') {
            if (p->targetCount >= 10) return QV_ERR_FAILED;
            p->targetStack[p->targetCount++] = p->rootMovie;
            return 0;
        }
        // An absolute path is resolved from the root, which is then also the movie whose owner is
        // asked.
        if (p->rootMovie != nullptr) SetTarget(p->rootMovie, path + 1);
        return 0;
    }
    size_t size = 1;
    for (const char* c = path; *c != '\0'; ++c) {
        // Must count just what the loop below writes: 7 for "..", 1 for other characters, and 1
        // for the final zero. A dot that is not part of a whole ".." step is refused here, so the
        // second loop need not check for it.
        if (c[0] == '.' && c[1] == '.' && (c[2] == '/' || c[2] == '\0')) {
            size += 7;
            ++c;
        } else if (*c == '.') {
            return QV_ERR_FAILED;
        } else {
            ++size;
        }
    }
    auto* dotted = static_cast<char*>(qvMalloc(size));
    if (dotted == nullptr) return QV_ERR_MEMORY;
    char* o = dotted;
    // "../menu/ok" becomes "_parent.menu.ok", 15 characters in the 16 bytes counted.
    for (const char* c = path; *c != '\0'; ++c) {
        if (c[0] == '.' && c[1] == '.') {
            std::memcpy(o, "_parent", 7);
            o += 7;
            ++c;
        } else if (*c == '/') {
            // A slash at the end is dropped, as there is no name behind it.
            if (c[1] != '\0') *o++ = '.';
        } else {
            *o++ = *c;
        }
    }
    *o = '\0';
    int32_t rc = 0;
    // The owner may refuse a new target by returning a negative value, and is asked before the
    // path is looked up. Ending a target needs no consent.
    if (dotted[0] != '\0' && movie->ownerData != nullptr && p->ownerCallbacks.targetChanging != nullptr &&
        p->ownerCallbacks.targetChanging(movie->ownerData, movie, dotted) < 0)
        rc = PLAY2D_ERR_TARGET;
    if (rc == 0) {
        if (dotted[0] == '\0') {
            if (p->targetCount > 0) --p->targetCount;
        } else {
            FlashMovie* found = movie->FindByPath(dotted);
            // On failure nothing is pushed, so the actions that follow still go to the earlier
            // target.
            if (found == nullptr) rc = PLAY2D_ERR_TARGET;
            else if (p->targetCount >= 10) rc = QV_ERR_FAILED;
            else p->targetStack[p->targetCount++] = found;
        }
    }
    // There is no early return after the allocation, so success and failure both pass through
    // here.
    qvFree(dotted);
    return rc;
}
