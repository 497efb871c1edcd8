// The player object: creation, the movie header, load, start, unload and teardown.
#include <atomic>
#include <cstring>
#include <new>

#include "gui/play2d/flash.h"
#include "gui/ugl/module/math/uglFixed.h"

namespace {

// Counts nested inits. Only the steps from 0 to 1 and from 1 to 0 do any work, so each successful
// init needs its own term.
int32_t s_globalCount = 0;
// -1 means no slot is held. Play2D_Create copies the value into the player, so a player made
// before the first global init keeps -1.
int32_t s_textImageSlot = -1;
Play2DPlayer* s_live = nullptr;  // every player, linked through nextLive
int32_t s_copyEngineDisabled = 0;
Play2DFlagQuery s_softwareReport = nullptr;
void* s_messageUser = nullptr;
Play2DMessageCallback s_message = nullptr;

}  // namespace

void Play2D_Message(const char* text) {
    if (s_message != nullptr) s_message(s_messageUser, text);
}

int32_t Play2D_GlobalInit() {
    if (s_globalCount++ == 0) {
        SwfInitIdentities();
        // The slot's type-2 handler is the engine's (it owns the result records), set by
        // QvEngine_startPlayer.
        s_textImageSlot = QvMessage_register(0, 0);
    }
    return 0;
}

// The row is shared by every player: only the last term gives it up, never a player's
// destruction.
void Play2D_GlobalTerm() {
    // A term without a matching init is ignored, which keeps the count from going below zero.
    if (s_globalCount == 0) return;
    if (--s_globalCount == 0) {
        QvMessage_unregister(s_textImageSlot);
        s_textImageSlot = -1;
    }
}

int32_t Play2D_GetTextImageSlot() { return s_textImageSlot; }

// Only compares addresses and never reads through p, so it can be asked about a pointer whose
// player may already be freed. The answer is about the address: a new player made at the same
// place also answers true.
bool Play2D_IsLive(const Play2DPlayer* p) {
    for (const Play2DPlayer* q = s_live; q != nullptr; q = q->nextLive)
        if (q == p) return true;
    return false;
}

void Play2D_SetMessageCallback(void* user, Play2DMessageCallback fn) {
    s_messageUser = user;
    s_message = fn;
}

void Play2D_SetCopyEngineDisabled(int32_t flag) { s_copyEngineDisabled = flag; }
int32_t Play2D_GetCopyEngineDisabled() { return s_copyEngineDisabled; }

void Play2D_SetSoftwareReportQuery(Play2DFlagQuery query) { s_softwareReport = query; }
// With no query installed the answer is 0.
int32_t Play2D_GetSoftwareReport() { return s_softwareReport != nullptr ? s_softwareReport() : 0; }

// ---- the data holder ----------------------------------------------------------------------------------

int32_t SwfDataHolder::Attach(const uint8_t* data, uint32_t n) {
    // A holder that already has bytes refuses new ones, so a Reset must come between two attaches.
    if (bytes != nullptr) return QV_ERR_ARGUMENT;
    bytes = data;
    length = n;
    capacity = 0;
    // Marks the bytes as the caller's: Reset then drops the pointer without freeing it, and the
    // caller's buffer has to stay in place until that happens.
    borrowed = 1;
    return 0;
}

// Frees owned bytes, forgets borrowed ones, and then allocates if size is not zero. A new buffer
// sets capacity but leaves length at 0, since nothing has been written yet. If the allocation
// fails the holder is left empty, not with its old content.
int32_t SwfDataHolder::Reset(uint32_t size) {
    if (bytes != nullptr && (borrowed & 1) == 0) qvFree(const_cast<uint8_t*>(bytes));
    bytes = nullptr;
    length = capacity = 0;
    borrowed = 0;
    if (size == 0) return 0;
    bytes = static_cast<uint8_t*>(qvMalloc(size));
    if (bytes == nullptr) return QV_ERR_MEMORY;
    capacity = size;
    return 0;
}

// ---- the player ---------------------------------------------------------------------------------------

namespace {
// One sequence for every player, so that a player made where an ended one was never shows
// that one's stamp. The players run in the application task; the atomic keeps a stamp taken
// elsewhere sound all the same.
std::atomic<uint32_t> s_change_stamps{0};
}  // namespace

void Play2D_NoteChange(Play2DPlayer* player) {
    // fetch_add gives the old value, so the added 1 makes the first stamp 1. That keeps 0 apart as
    // the answer for a null player.
    if (player != nullptr) player->changeStamp = s_change_stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t Play2D_GetChangeStamp(Play2DPlayer* player) { return player != nullptr ? player->changeStamp : 0; }

int32_t Play2D_Create(Play2DPlayer** out) {
    if (out == nullptr) return QV_ERR_ARGUMENT;
    *out = nullptr;
    auto* p = static_cast<Play2DPlayer*>(qvCalloc(1, sizeof(Play2DPlayer)));
    if (p == nullptr) return QV_ERR_MEMORY;
    // The block is raw memory from qvCalloc, for which no constructor has run, so the holder is
    // constructed in place.
    new (&p->data) SwfDataHolder();
    p->dictionary = new FlashDictionary(p);
    p->displayList = new FlashDisplayList(p);
    if (p->dictionary == nullptr || p->displayList == nullptr) {
        Play2D_Destroy(p);
        return QV_ERR_MEMORY;
    }
    p->nextDynamicId = 0xFFFE;
    Play2D_NoteChange(p);
    p->clearBackground = 1;
    p->defaultColour[1] = p->defaultColour[2] = p->defaultColour[3] = 255;
    // Scales and matrix entries are 16.16 fixed point: 0x10000 is 1.0, so this player starts
    // unscaled.
    p->loadScaleX = p->loadScaleY = 0x10000;
    p->rootMatrix = SwfMatrix{0x10000, 0, 0, 0x10000, 0, 0};
    p->backgroundColour = 0xFF;
    p->textImageSlot = s_textImageSlot;
    QvRegion_init(&p->dirty);
    // Linking comes after the last failure return, so a half-made player never shows up in the
    // live list.
    p->nextLive = s_live;
    s_live = p;
    *out = p;
    return 0;
}

namespace {

// The owners of the player's objects hear that they went, innermost first as a deletion
// tells them; the objects stay until the player's running call has ended.
void tell_owners(Play2DPlayer* p, FlashDisplayListObj* o) {
    if (o->asset != nullptr && o->asset->characterKind == FLASH_KIND_MOVIE)
        for (FlashDisplayListObj* c = static_cast<FlashMovie*>(o)->children; c != nullptr; c = c->nextSibling)
            tell_owners(p, c);
    if (o->ownerData != nullptr && p->ownerCallbacks.destroyed != nullptr) {
        void* owner = o->ownerData;
        // Cleared before the callback runs, so a second walk over the same object, even one
        // started from inside the callback, does not tell the owner twice.
        o->ownerData = nullptr;
        p->ownerCallbacks.destroyed(owner, o);
    }
}

// An unload or destroy while the player's movies run: they stop, their owners are told and
// the rest waits for the running call to end (Play2DCall).
void halt_player(Play2DPlayer* p, uint8_t kind) {
    // Only the first halt tells the owners and releases the control state. If an unload is
    // followed by a destroy in the same running call, this block is skipped and the one below
    // raises the kind to destroy. An unload after a destroy changes nothing, so the stronger
    // request stands.
    if (p->halted == 0) {
        p->halted = kind;
        if (p->rootMovie != nullptr) tell_owners(p, p->rootMovie);
        for (FlashMovie* m = p->released; m != nullptr; m = m->nextReleased) tell_owners(p, m);
        Play2D_ReleaseControlState(p);
    }
    if (kind == PLAY2D_HALT_DESTROY) {
        p->halted = kind;
        // The callbacks go only after tell_owners has used them. From here on the player cannot
        // reach its former host, although its memory lives until the running call ends.
        p->ownerCallbacks = Play2DOwnerCallbacks{};
        p->urlCallback = nullptr;
        p->urlUser = nullptr;
    }
}

// Declared ahead because the Play2DCall destructor runs whichever of the two was put off.
void unload_player(Play2DPlayer* p);
void destroy_player(Play2DPlayer* p);

// Tears down from user to used: released movies, then the root movie, then the asset the root was
// built on. Play2D_StartRootMovie also calls it to clear the ground, so it must cope with a player
// that has no root.
void release_root(Play2DPlayer* p) {
    FlashMovie_DeleteReleased(p);
    delete p->rootMovie;
    p->rootMovie = nullptr;
    // The target stack holds plain movie pointers; emptying it keeps Play2D_CurrentTarget from
    // returning a movie deleted here.
    p->targetCount = 0;
    if (p->rootAsset != nullptr) {
        delete p->rootAsset;
        p->rootAsset = nullptr;
    }
}

}  // namespace

Play2DCall::~Play2DCall() {
    // Only the outermost call does the delayed work. If a callback inside Play2D_Step unloads the
    // player, calls is not zero, so Play2D_Unload just halts it; the teardown happens here when
    // that step's guard ends and the count reaches 0.
    if (--player_->calls != 0 || player_->halted == 0) return;
    if (player_->halted == PLAY2D_HALT_DESTROY) {
        // Frees the player that player_ points to, so nothing may touch it afterwards, and code
        // holding a guard must not use the player past the guard's scope.
        destroy_player(player_);
        return;
    }
    // Lifts the halt so that the player can be loaded again; Play2D_Load refuses while it is set.
    player_->halted = 0;
    unload_player(player_);
}

int32_t Play2D_Destroy(Play2DPlayer* p) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    // Unlinking comes first, even when the teardown is put off, so Play2D_IsLive answers false as
    // soon as this returns. Walking the links themselves rather than the players lets the head be
    // removed like any other entry.
    for (Play2DPlayer** link = &s_live; *link != nullptr; link = &(*link)->nextLive)
        if (*link == p) {
            *link = p->nextLive;
            break;
        }
    if (p->calls != 0) {
        halt_player(p, PLAY2D_HALT_DESTROY);
        return 0;
    }
    destroy_player(p);
    return 0;
}

namespace {

// Movies go before the dictionary and display list. The block came from qvCalloc and is returned
// with qvFree, so what the members own has to be released by hand first.
void destroy_player(Play2DPlayer* p) {
    Play2D_ReleaseControlState(p);
    release_root(p);
    delete p->dictionary;
    delete p->displayList;
    QvRegion_clear(&p->dirty);
    p->data.Reset(0);
    qvFree(p);
}

}  // namespace

int32_t Play2D_SetDefaultColour(Play2DPlayer* p, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->defaultColour[0] = b0;
    p->defaultColour[1] = b1;
    p->defaultColour[2] = b2;
    p->defaultColour[3] = b3;
    return 0;
}

int32_t Play2D_SetResourceProvider(Play2DPlayer* p, const Play2DResourceProvider* provider) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    // The structure is copied, so the caller's own may go away after the call. Null clears the
    // provider.
    p->resourceProvider = provider != nullptr ? *provider : Play2DResourceProvider{};
    return 0;
}

int32_t Play2D_SetKeepDecodedImages(Play2DPlayer* p, int32_t flag) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->keepDecodedImages = flag;
    return 0;
}

int32_t Play2D_SetStageOffset(Play2DPlayer* p, int32_t x, int32_t y) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->stageOffsetX = x;
    p->stageOffsetY = y;
    return 0;
}

int32_t Play2D_SetOwnerCallbacks(Play2DPlayer* p, const Play2DOwnerCallbacks* callbacks) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->ownerCallbacks = callbacks != nullptr ? *callbacks : Play2DOwnerCallbacks{};
    return 0;
}

int32_t Play2D_SetClearBackground(Play2DPlayer* p, int32_t flag) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->clearBackground = flag != 0 ? 1 : 0;
    return 0;
}

int32_t Play2D_SetUrlCallback(Play2DPlayer* p, void* user, Play2DUrlCallback fn) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->urlUser = user;
    p->urlCallback = fn;
    return 0;
}

namespace {

// Steps 5-12 of a load over the gathered header bytes; 0 or the failure (0 for one that has
// no code of its own, reported by the caller as a bad header).
int32_t read_header(Play2DPlayer* p, const uint8_t* data, uint32_t length) {
    const uint8_t* h = p->header;
    if ((h[0] != 'F' && h[0] != 'Q') || h[1] != 'W' || h[2] != 'S') {
        Play2D_Message("Unsupported SWF File : File may be compressed\n");
        return 0;
    }
    SwfReader r(p->header, p->headerBytes);
    r.Skip(3);
    uint8_t version = r.ReadU8();
    // In a 'Q' file the byte after the signature is the extension version, not the movie's
    // version. Version 2 adds two bytes: after "QWS", the bytes 2, 1, 5 give extension version 2,
    // text option 1 and SWF version 5. Version 1 has no such bytes, so the file length follows at
    // once.
    if (h[0] == 'Q') {
        p->headerFlags |= 0x01;
        p->extensionVersion = version;
        if (version == 2) {
            p->textOption = r.ReadU8();
            p->swfVersion = r.ReadU8();
        } else if (version != 1) {
            Play2D_Message("Unsupported Tavrin Extended SWF Version.\n");
            return 0;
        }
    } else {
        p->swfVersion = version;
        if (version == 0 || version > 5) {
            Play2D_Message("Unsupported SWF Version : Please export as version 3.0\n");
            return 0;
        }
    }
    if (p->extensionVersion >= 2 && p->textOption != 0) p->headerFlags |= 0x04;
    uint32_t fileLength = r.ReadU32();
    if (r.Failed()) return 0;
    // The length in the header must match the caller's exactly; a cut-off file and one with extra
    // bytes at the end are both refused.
    if (fileLength != length) {
        p->movieState = 3;
        return PLAY2D_ERR_HEADER;
    }
    r.ReadRectPixels(&p->stageRect);
    // The rectangle has a variable size, so the four bytes for rate and count are checked only
    // once it has been read.
    if (r.Failed() || r.Remaining() < 4) return 0;
    // The rate is 8.8 fixed point. 0x0C00 is 12 frames a second and gives 1000 / 12 = 83 ms. Below
    // 256 the whole part is 0, so the full value is divided instead: 0x0080, half a frame a
    // second, gives 256000 / 128 = 2000 ms.
    p->frameRate = r.ReadU16();
    p->frameCount = r.ReadU16();
    // A frame rate of 0 has no interval: such a movie shows its frames at 1 frame a second.
    if (p->frameRate == 0) p->frameIntervalMs = 1000;
    else if (p->frameRate < 256) p->frameIntervalMs = 256000 / p->frameRate;
    else p->frameIntervalMs = 1000 / (p->frameRate >> 8);
    if (p->extensionVersion == 2 && (p->headerFlags & 0x01) != 0) p->optionWord = r.ReadU32BigEndian();
    if (r.Failed()) return 0;
    uint32_t headerSize = static_cast<uint32_t>(r.Position());
    // At least one byte of body must follow the header. With a file length of 100 and a header of
    // 21 bytes, the body attached below is 79 bytes long.
    if (fileLength <= headerSize) return 0;
    int32_t rc = p->data.Attach(data + headerSize, fileLength - headerSize);
    if (rc != 0) return rc;
    p->bodyLength = fileLength - headerSize;
    // Set only after the attach has succeeded, because Play2D_Load takes this value as proof that
    // the movie is usable.
    p->loadState = 2;
    // State 1 is the one Play2D_StartRootMovie accepts.
    p->movieState = 1;
    p->displayList->SetStageSize(play2d_Scaled(p->loadScaleX, p->stageRect.xmax - p->stageRect.xmin),
                                 play2d_Scaled(p->loadScaleY, p->stageRect.ymax - p->stageRect.ymin));
    return 0;
}

}  // namespace

// loadState runs from 0 (nothing) through 1 (header copied) to 2 (loaded) or 3 (failed). A
// repeated load of a loaded player returns 0 without looking at the new data, and a failed one
// keeps failing; Play2D_Unload brings both back to 0. The body is not copied, so data must outlive
// the loaded movie.
int32_t Play2D_Load(Play2DPlayer* p, const void* data, uint32_t length, int32_t scaleX, int32_t scaleY) {
    if (p == nullptr || data == nullptr) return QV_ERR_ARGUMENT;
    if (p->halted != 0) return QV_ERR_STATE;  // the old movie is still going
    if (length < 16) return PLAY2D_ERR_HEADER;
    p->loadScaleX = scaleX;
    p->loadScaleY = scaleY;
    if (p->loadState == 2) return 0;
    if (p->loadState == 3) return PLAY2D_ERR_HEADER;
    if (p->loadState == 0) {
        uint32_t n = length < sizeof p->header ? length : static_cast<uint32_t>(sizeof p->header);
        std::memcpy(p->header, data, n);
        p->headerBytes = static_cast<uint8_t>(n);
        p->loadState = 1;
    }
    // Failure is assumed beforehand, so each early return in read_header leaves the player failed
    // without having to say so.
    p->loadState = 3;
    int32_t rc = read_header(p, static_cast<const uint8_t*>(data), length);
    if (p->loadState == 2) return rc;
    p->movieState = 3;
    return rc != 0 ? rc : PLAY2D_ERR_HEADER;
}

FlashMovie* Play2D_StartRootMovie(Play2DPlayer* p, int32_t scaleX, int32_t scaleY) {
    // Starting uses up state 1: it turns to 3 at once and to 2 when the root exists. A second
    // start therefore returns null until the player has been unloaded and loaded again.
    if (p == nullptr || p->movieState != 1 || p->halted != 0) return nullptr;
    // The first step can lead to an unload or destroy of this player. The guard puts that off
    // until the function returns, so p stays valid through the last line.
    Play2DCall call(p);
    release_root(p);
    p->movieState = 3;
    ++p->data.refCount;
    p->rootAsset = new FlashMovieAsset(0, &p->data, 0, p->bodyLength, p->frameCount);
    if (p->rootAsset != nullptr) {
        p->rootAsset->Realize(p, p->bodyLength);
        p->rootMovie = new FlashMovie(p, p->rootAsset, nullptr, 0);
    }
    if (p->rootMovie != nullptr) {
        // a and b take the horizontal scale, c and d the vertical one. With a at 0x10000 and
        // scaleX at 0x8000, a becomes 0x8000, half size.
        if (scaleX != 0x10000) {
            p->rootMatrix.a = mulx(p->rootMatrix.a, scaleX);
            p->rootMatrix.b = mulx(p->rootMatrix.b, scaleX);
        }
        if (scaleY != 0x10000) {
            p->rootMatrix.d = mulx(p->rootMatrix.d, scaleY);
            p->rootMatrix.c = mulx(p->rootMatrix.c, scaleY);
        }
        p->rootMovie->Rewind();
        p->rootMovie->Play();
        // Stepping once here runs the movie's start before the host's first Play2D_Step.
        p->rootMovie->Step();
        FlashMovie_DeleteReleased(p);
        p->movieState = 2;
    }
    --p->data.refCount;
    // Evaluated before the guard ends. If the movie halted its own player, the root is about to be
    // deleted, so the caller gets null.
    return p->halted == 0 ? p->rootMovie : nullptr;
}

FlashMovie* Play2D_GetRootMovie(Play2DPlayer* p) { return p != nullptr && p->halted == 0 ? p->rootMovie : nullptr; }

int32_t Play2D_Unload(Play2DPlayer* p) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    // A put-off unload still returns 0, but Play2D_Load answers QV_ERR_STATE until the outermost
    // call has ended.
    if (p->calls != 0) {
        halt_player(p, PLAY2D_HALT_UNLOAD);
        return 0;
    }
    unload_player(p);
    return 0;
}

namespace {

void unload_player(Play2DPlayer* p) {
    Play2D_ReleaseControlState(p);
    // Must come before the dictionary is cleared and the data dropped, since the root asset was
    // built over p->data.
    release_root(p);
    p->dictionary->Clear();
    p->displayList->FreeEdges();
    p->displayList->MarkInvalid();
    p->data.Reset(0);
    // Load state 0 lets the next load copy a fresh header; movie state 0 blocks a start until that
    // load has succeeded.
    p->loadState = p->movieState = 0;
    p->headerFlags = 0;
    // The next movie brings its own header: an extension-version-2 text option must not
    // carry over to a plain movie loaded later.
    p->extensionVersion = p->textOption = p->swfVersion = 0;
    p->optionWord = 0;
    p->headerBytes = 0;
}

}  // namespace

// Gives the size from the movie's header, without the load scale.
int32_t Play2D_GetStageSize(Play2DPlayer* p, int32_t* width, int32_t* height) {
    if (p == nullptr || width == nullptr || height == nullptr) return QV_ERR_ARGUMENT;
    *width = p->stageRect.xmax - p->stageRect.xmin;
    *height = p->stageRect.ymax - p->stageRect.ymin;
    return 0;
}

// Answers in 16.16 with the fraction dropped: 0x0C80, 12.5 frames a second, becomes 12 << 16 =
// 0xC0000.
int32_t Play2D_GetFrameRate(Play2DPlayer* p, int32_t* rate) {
    if (p == nullptr || rate == nullptr) return QV_ERR_ARGUMENT;
    *rate = (p->frameRate >> 8) << 16;
    return 0;
}

int32_t Play2D_GetFrameInterval(Play2DPlayer* p) { return p != nullptr ? p->frameIntervalMs : 0; }

// The top of the target stack wins over the root. The result is null for a null player or one
// without a movie, which is why the callers below test only the movie.
FlashMovie* Play2D_CurrentTarget(Play2DPlayer* p) {
    if (p == nullptr) return nullptr;
    if (p->targetCount > 0) return p->targetStack[p->targetCount - 1];
    return p->rootMovie;
}

int32_t Play2D_GetFrameCount(Play2DPlayer* p, uint32_t* count) {
    FlashMovie* m = Play2D_CurrentTarget(p);
    if (m == nullptr || count == nullptr) return QV_ERR_FAILED;
    *count = m->Asset()->frameCount;
    return 0;
}

// currentFrame counts from 0 and is negative before a frame is reached, while callers see frames
// from 1. Both -1 and 0 are reported as 1, and 4 as 5.
int32_t Play2D_GetCurrentFrame(Play2DPlayer* p, uint32_t* frame) {
    FlashMovie* m = Play2D_CurrentTarget(p);
    if (m == nullptr || frame == nullptr) return QV_ERR_FAILED;
    *frame = m->currentFrame < 0 ? 1u : static_cast<uint32_t>(m->currentFrame + 1);
    return 0;
}

int32_t Play2D_IsPlaying(Play2DPlayer* p, int32_t* flag) {
    FlashMovie* m = Play2D_CurrentTarget(p);
    if (m == nullptr || flag == nullptr) return QV_ERR_FAILED;
    *flag = m->playing;
    return 0;
}

// ---- control -----------------------------------------------------------------------------------------

// Without a movie there is no current target: an invalid argument, as for the rewind.
int32_t Play2D_PlayCurrent(Play2DPlayer* p) {
    FlashMovie* m = Play2D_CurrentTarget(p);
    return m != nullptr ? Play2D_ObjPlay(m) : QV_ERR_ARGUMENT;
}
int32_t Play2D_StopCurrent(Play2DPlayer* p) {
    FlashMovie* m = Play2D_CurrentTarget(p);
    return m != nullptr ? Play2D_ObjStop(m) : QV_ERR_ARGUMENT;
}
int32_t Play2D_GotoFrameCurrent(Play2DPlayer* p, uint32_t frame) {
    FlashMovie* m = Play2D_CurrentTarget(p);
    // Frame 0 counts as the last frame.
    if (frame == 0 && m != nullptr) frame = m->Asset()->frameCount;
    return Play2D_ObjGotoFrame(m, frame);
}
int32_t Play2D_GotoLabelCurrent(Play2DPlayer* p, const char* label) {
    return Play2D_ObjGotoLabel(Play2D_CurrentTarget(p), label);
}

// A step in which no movie of the tree read a frame (all stopped, or one-frame movies)
// leaves the stage as it was: the display list stays valid, and nothing is drawn again.
int32_t Play2D_Step(Play2DPlayer* p) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    if (p->halted != 0) return 0;
    if (p->rootMovie == nullptr) return PLAY2D_ERR_UNREACHABLE;
    Play2DCall call(p);
    uint32_t before = p->frameReads;
    int32_t rc = p->rootMovie->Step();
    // Compared for inequality, so a counter that wraps round still counts as changed. Both ways
    // out delete the released movies; only this one also marks the display list invalid.
    if (p->frameReads != before) return Play2D_TimelineChanged(p, rc);
    FlashMovie_DeleteReleased(p);
    return rc;
}

namespace {

bool movie_rests(const FlashMovie* m, int depth) {
    // Any one of these means a later step could still do something. Nesting deeper than 64 counts
    // as not resting, which bounds the recursion and errs towards further steps.
    if (depth > 64 || m->playing != 0 || m->currentFrame < 0 || m->skipNextStep != 0 || m->movieFlags != 0) return false;
    for (const FlashDisplayListObj* c = m->children; c != nullptr; c = c->nextSibling)
        if (c->asset != nullptr && c->asset->characterKind == FLASH_KIND_MOVIE && !movie_rests(static_cast<const FlashMovie*>(c), depth + 1))
            return false;
    return true;
}

}  // namespace

int32_t Play2D_IsResting(Play2DPlayer* p) {
    if (p == nullptr || p->halted != 0 || p->rootMovie == nullptr || p->rootMovie->Stopped()) return 0;
    // Movies waiting to be deleted or areas still pending are work left over, even when the
    // timelines themselves stand still.
    if (p->released != nullptr || p->pendingAreaCount != 0) return 0;
    return movie_rests(p->rootMovie, 0) ? 1 : 0;
}

// The common end of a timeline change. It hands rc through unchanged, so a caller can wrap the
// move itself: the argument is evaluated first, and the cleanup then sees its outcome.
int32_t Play2D_TimelineChanged(Play2DPlayer* p, int32_t rc) {
    FlashMovie_DeleteReleased(p);
    p->displayList->MarkInvalid();
    return rc;
}

FlashMovie* Play2D_FindMovie(Play2DPlayer* p, const char* path) {
    if (p == nullptr || p->rootMovie == nullptr || path == nullptr) return nullptr;
    // The search starts at the root, whatever the current target is.
    return p->rootMovie->FindByPath(path);
}

int32_t Play2D_InvalidateAll(Play2DPlayer* p) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    p->displayList->InvalidateAll();
    return 0;
}

int32_t Play2D_ObjGotoFrame(FlashMovie* m, uint32_t frame) {
    if (m == nullptr) return QV_ERR_FAILED;
    if (frame == 0) return QV_ERR_ARGUMENT;  // frames count from 1
    if (frame > m->Asset()->frameCount) return PLAY2D_ERR_UNREACHABLE;
    // The jump may halt the player; the guard keeps it and the movie in place until
    // Play2D_TimelineChanged is done with them.
    Play2DCall call(m->player);
    return Play2D_TimelineChanged(m->player, m->GotoFrame(static_cast<int32_t>(frame) - 1));
}

int32_t Play2D_ObjGotoLabel(FlashMovie* m, const char* label) {
    if (m == nullptr || label == nullptr) return QV_ERR_FAILED;
    Play2DCall call(m->player);
    return Play2D_TimelineChanged(m->player, m->GotoLabel(label, false));
}

int32_t Play2D_ObjPlay(FlashMovie* m) {
    if (m == nullptr) return QV_ERR_FAILED;
    m->Play();
    return 0;
}

int32_t Play2D_ObjStop(FlashMovie* m) {
    if (m == nullptr) return QV_ERR_FAILED;
    m->Stop();
    return 0;
}

// Counts from 0, unlike Play2D_GetCurrentFrame. A null movie gives -1.
int32_t Play2D_ObjGetCurrentFrame(FlashMovie* m) { return m != nullptr ? m->currentFrame : -1; }
int32_t Play2D_ObjIsPlaying(FlashMovie* m) { return m != nullptr ? m->playing : 0; }

int32_t Play2D_ObjIsAtEnd(FlashMovie* m) {
    if (m == nullptr || m->asset == nullptr) return 0;
    int32_t frames = m->Asset()->frameCount;
    // With 10 frames, index 9 is the end. A one-frame movie is at its end once it shows index 0,
    // but a movie with a negative index is not.
    return m->currentFrame >= 0 && m->currentFrame + 1 >= frames ? 1 : 0;
}

int32_t Play2D_ObjIsStopReported(FlashMovie* m) {
    return m != nullptr && (m->stopState & MOVIE_STOP_REPORTED) != 0 ? 1 : 0;
}

// A player unloaded or destroyed while its movies run draws nothing more: the data of what
// it showed may be gone.
int32_t Play2D_RenderFull(Play2DPlayer* p, uint16_t* target, int32_t pitch) {
    if (p == nullptr || target == nullptr) return QV_ERR_ARGUMENT;
    // Returns success with the target left untouched, so a host that draws during the halt sees no
    // error.
    if (p->halted != 0) return 0;
    return p->displayList->RenderFull(target, pitch);
}

int32_t Play2D_RenderAt(Play2DPlayer* p, uint16_t* target, int32_t pitch, int32_t height, int32_t x, int32_t y) {
    if (p == nullptr || target == nullptr) return QV_ERR_ARGUMENT;
    if (p->halted != 0) return 0;
    return p->displayList->RenderAt(target, pitch, height, x, y);
}

Play2DRenderCounts Play2D_GetRenderCounts(Play2DPlayer* p) {
    // The counts are returned by value, so they do not change with later drawing; a null player
    // gives empty ones.
    return p != nullptr ? p->displayList->counts : Play2DRenderCounts{};
}
