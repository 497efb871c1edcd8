// The movie player's classes: characters (bitmap, shape, movie clip) in the per-movie
// dictionary, display objects with the movie timeline and its frame actions, and the
// display list that turns the placed shapes into edges and draws them by the copy engine or
// the scanline rasteriser. Private to gui/play2d; the public face is play2d.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "gui/base/qv_arena.h"
#include "gui/play2d/play2d.h"
#include "gui/play2d/swf_stream.h"

constexpr int32_t PLAY2D_ERR_END = SWF_ERR_END;
constexpr int32_t PLAY2D_ERR_TRUNCATED = SWF_ERR_TRUNCATED;
constexpr int32_t PLAY2D_ERR_GENERIC = static_cast<int32_t>(0x80000000u);  // any other failure

// Pixels (whole) to 16.16 twentieths: the unit of the movie's coordinates.
inline int32_t play2d_Twips(int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) * 65536 / 20); }
// `v` scaled by the 16.16 factor `scale`, rounded.
inline int32_t play2d_Scaled(int32_t scale, int32_t v) {
    if (scale == 0x10000) return v;
    return static_cast<int32_t>((static_cast<int64_t>(scale) * v + 0x8000) >> 16);
}

// Everything of the player lives in the engine arena; a failed allocation gives null.
struct FlashArenaObject {
    static void* operator new(size_t n) noexcept { return qvMalloc(n); }
    static void operator delete(void* p) noexcept { qvFree(p); }
};

// The movie's body bytes; characters keep counted references to it.
struct SwfDataHolder {
    int32_t refCount = 1;
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;
    uint8_t borrowed = 0;  // bit 0: the bytes are the caller's

    int32_t Attach(const uint8_t* data, uint32_t n);
    int32_t Reset(uint32_t size);
};

enum : uint8_t { FLASH_KIND_MOVIE = 0, FLASH_KIND_SHAPE = 2, FLASH_KIND_TEXT = 3, FLASH_KIND_BITMAP = 4, FLASH_KIND_FONT = 5 };
enum : uint8_t { FLASH_ASSET_ORPHANED = 0x01, FLASH_ASSET_RUNTIME = 0x02, FLASH_ASSET_REALIZED = 0x04 };

class FlashCharacterAsset : public FlashArenaObject {
public:
    FlashCharacterAsset(uint16_t id, uint8_t kind, SwfDataHolder* holder, uint32_t offset, uint32_t length);
    virtual ~FlashCharacterAsset();
    virtual int32_t Realize(Play2DPlayer* player, uint32_t length);
    virtual void Unrealize(Play2DPlayer*) {}
    virtual const char* GetClassName() const { return "CharacterAsset"; }
    uint16_t AddUse() { return ++useCount; }
    uint16_t ReleaseUse();
    const uint8_t* Data() const { return holder->bytes + dataOffset; }

    uint16_t characterId;
    uint8_t characterKind;
    uint8_t assetFlags = 0;
    Play2DPlayer* player = nullptr;
    SwfDataHolder* holder;
    uint32_t dataOffset, dataLength;
    uint16_t useCount = 0;
};

class FlashBitmapAsset : public FlashCharacterAsset {
public:
    FlashBitmapAsset(uint16_t id, SwfDataHolder* holder, uint32_t offset, uint32_t length, uint8_t tag);
    ~FlashBitmapAsset() override;
    int32_t Realize(Play2DPlayer* player, uint32_t length) override;
    const char* GetClassName() const override { return "FlashBitmapAsset"; }
    int32_t Decode();
    // The pixels, decoded (or, for a text, rendered) on first use; null when there are none.
    virtual const uint16_t* GetSurface();
    virtual void ReleasePixels();
    // A copy turned by a quarter turn (b = +1: clockwise on screen), kept until another turn
    // or the identity is asked for; null when it cannot be made.
    const uint16_t* Rotated(int32_t b);
    bool Is16Bit() const;
    // The pixels of `src` (its plain or turned pixels, `count` of them) with every colour
    // replaced by `rgb` (red << 16 | green << 8 | blue), opacity kept: made once and kept
    // until another tint or source is asked for or the pixels go; null when it cannot be
    // made. Lets the copy engine draw a tinted bitmap.
    const uint16_t* Tinted(const uint16_t* src, size_t count, uint32_t rgb);
    void DropTint();
    void ReleasePixelsUnlessKept();
    // Replaces the pixels by a caller's RGBA4444 image (Play2DBitmapProperties).
    int32_t SetPixels(const Play2DBitmapProperties* list);

    uint8_t tagCode;
    uint8_t bottomUp = 0;
    uint16_t storedWidth = 0, storedHeight = 0;
    uint32_t rowBytes = 0;
    uint16_t imageWidth = 0, imageHeight = 0, padColumns = 0, padRows = 0;
    uint8_t compression = 1;
    uint8_t format = 0;
    uint8_t owned = 0;
    uint8_t smoothing = 0;
    uint8_t opaqueCopy = 0;  // drawn without blending (set through the bitmap properties)
    const uint16_t* surface = nullptr;
    // Pixels a caller lent the bitmap in place: handed back through this when let go.
    void (*lentRelease)(void* user, void* pixels) = nullptr;
    void* lentUser = nullptr;
    uint16_t* rotated = nullptr;
    int32_t rotatedB = 0;
    uint16_t* tinted = nullptr;
    const uint16_t* tintSource = nullptr;
    size_t tintCount = 0;
    uint32_t tintColour = 0;
    uint32_t tintPasses = 0;  // tinted copies made, for the diagnostics

protected:
    // A character that keeps its pixels in a bitmap's members (a text).
    FlashBitmapAsset(uint16_t id, uint8_t kind, SwfDataHolder* holder, uint32_t offset, uint32_t length, uint8_t tag);

private:
    struct Header {
        uint8_t format, ext;
        uint16_t width, height, resource, padColumns, padRows;
        uint8_t compression;
        size_t pixels;  // offset of the pixel data in the tag body
        bool ok;
    };
    Header ReadHeader(const uint8_t* data, uint32_t length) const;
    void Apply(const Header& h);
};

enum : uint8_t { FILL_SOLID = 0x00, FILL_LINEAR = 0x10, FILL_RADIAL = 0x12, FILL_BITMAP_REPEAT = 0x40, FILL_BITMAP_CLIP = 0x41 };
// FILL_REPLACED: the pixels are a caller's (set through the bitmap properties).
enum : uint8_t { FILL_BLEND = 0x01, FILL_OPAQUE = 0x02, FILL_INVISIBLE = 0x04, FILL_REPLACED = 0x08 };

struct ShapeFillStyle {
    uint8_t type;
    uint8_t fillFlags;
    uint16_t shapeId;
    ShapeFillStyle* next;
    uint32_t colour;  // bytes opacity, red, green, blue from least significant
    uint16_t bitmapId;
    SwfMatrix bitmapMatrix;
};

struct ShapeLineStyle {
    uint16_t width;
    uint32_t colour;
    ShapeLineStyle* next;
};

struct ShapeRecord {
    uint8_t type;  // 0 move, 1 fill change, 2 line change, 3 straight, 4 curve
    uint8_t flags;
    ShapeRecord* next;
    int32_t v[4];
    ShapeFillStyle* fill0;
    ShapeFillStyle* fill1;
    ShapeLineStyle* line;
};

class FlashDisplayList;
class FlashDisplayListObj;

class FlashShapeAsset : public FlashCharacterAsset {
public:
    FlashShapeAsset(uint16_t id, SwfDataHolder* holder, uint32_t offset, uint32_t length, uint8_t tag);
    ~FlashShapeAsset() override;
    int32_t Realize(Play2DPlayer* player, uint32_t length) override;
    const char* GetClassName() const override { return "FlashShapeAsset"; }
    int32_t Draw(FlashDisplayList* list, FlashDisplayListObj* object, int32_t order);

    // The first clipped-bitmap fill naming a bitmap, or null.
    ShapeFillStyle* ClippedBitmapFill();
    // On that fill: the bitmap it names, and its drawing flags for pixels with their own
    // opacity (blended) or without (opaque); the invisible bit and the high bits stay.
    void SetClippedBitmapId(uint16_t id);
    void SetClippedBitmapFlags(bool perPixelOpacity);
    // fn(bitmap, arg, user) for every repeating or clipped bitmap fill that names a bitmap.
    void ForEachBitmapFill(void (*fn)(FlashBitmapAsset* bitmap, void* arg, void* user), void* arg, void* user);

    uint8_t tagCode;
    uint16_t sharedId = 0;                  // a per-object copy: the shared shape's id
    FlashBitmapAsset* bitmapCopy = nullptr;  // a per-object copy's own bitmap (one use held)
    SwfRect bounds{};
    ShapeFillStyle* fills = nullptr;
    ShapeLineStyle* lines = nullptr;
    ShapeRecord* records = nullptr;

private:
    int32_t ReadStyles(SwfReader& r, ShapeFillStyle** groupFills, ShapeLineStyle** groupLines);
    void Append(ShapeRecord* record);
    ShapeRecord* lastRecord_ = nullptr;
};

// A font keeps what turns a static text back into characters: name, style flags and the
// code of each glyph index.
class FlashFontAsset : public FlashCharacterAsset {
public:
    FlashFontAsset(uint16_t id, SwfDataHolder* holder, uint32_t offset, uint32_t length, uint8_t tag);
    ~FlashFontAsset() override;
    int32_t Realize(Play2DPlayer* player, uint32_t length) override;

    uint8_t tagCode;
    uint8_t fontFlags = 0;  // 0x40 Shift-JIS, 0x20 small text, 0x10 ANSI, 0x04 wide codes, 0x02 italic, 0x01 bold
    uint8_t language = 0;
    uint8_t nameLength = 0;
    char* name = nullptr;
    uint16_t glyphCount = 0;
    int32_t* glyphOffsets = nullptr;
    int32_t codeTableOffset = 0;
    uint16_t* codeTable = nullptr;
    uint16_t encoding = 3;  // 3 undecided, 1000 16-bit units, 1001 bytes, 17 Shift-JIS

private:
    int32_t ReadInfo(SwfReader& r);
    int32_t ReadFont2(SwfReader& r);
    int32_t ReadCodes(SwfReader& r, uint32_t count, bool wide);
};

// A static text turned back into a string in its font's encoding, with the box, colour and
// layout the text renderer needs. The rendered image is its bitmap surface, drawn as a
// rectangle with a clipped image fill. Per-object copies are built over the same tag data.
class FlashTextAsset : public FlashBitmapAsset {
public:
    FlashTextAsset(uint16_t id, SwfDataHolder* holder, uint32_t offset, uint32_t length, uint8_t tag);
    ~FlashTextAsset() override;
    int32_t Realize(Play2DPlayer* player, uint32_t length) override;
    const char* GetClassName() const override { return "FlashTextAsset"; }
    const uint16_t* GetSurface() override;
    void ReleasePixels() override;
    int32_t AppendChar(uint16_t code);
    void SetScale(int32_t sx, int32_t sy);
    // Renders the image unless it is there, requested or failed: 0 or the failure.
    int32_t EnsureTextImage();
    // A later delivery of the requested image (owned: the text frees it).
    int32_t SetImage(uint8_t imageFormat, uint16_t* pixels, bool ownedPixels);
    int32_t Draw(FlashDisplayList* list, FlashDisplayListObj* object, int32_t order);
    // The rectangle (16.16 stage pixels) Draw lays the image in under the world matrix.
    SwfRect DrawnArea(const SwfMatrix* world) const;
    // Setters answer 1 when the value changed, 0 when not, or a failure.
    int32_t SetText(const uint8_t* text, uint32_t length);
    bool SetEncoding(uint16_t e);
    bool SetSize(uint16_t width, uint16_t height);
    bool SetColour(uint32_t argb);
    bool SetSecondColour(uint32_t argb);
    bool SetLineSpacing(int32_t pixels);
    bool SetFontHeight(uint16_t pixels);
    bool SetAlign(int16_t* member, int16_t v);
    bool SetWord(int32_t* member, int32_t v);
    bool SetLayoutFlag(bool on);
    bool SetParamC(uint8_t v);
    int32_t SetFontName(const char* name);
    int32_t SetParamBlock(const uint8_t* block);
    // The image goes and is rendered again when next drawn.
    void Changed();

    uint8_t optionByte = 0;
    uint8_t decoded = 0;  // image state: 0 none, 1 ready, 2 requested (delivered later), 3 failed
    uint16_t requestSerial = 0;  // of the last render request
    uint8_t decodedFormat = 0;   // the rendered image's bitmap format
    uint16_t sharedId = 0;  // a per-object copy: the shared character's id
    SwfRect bounds{};         // current, 16.16 pixels
    SwfRect definedBounds{};  // as realised
    uint16_t fontId = 0;
    uint16_t fontHeight = 0;
    uint16_t definedFontHeight = 0;
    uint8_t colour[4] = {0, 0, 0, 0};  // A, R, G, B
    uint8_t secondColour[4] = {0, 0, 0, 0};  // A, R, G, B
    uint8_t* text = nullptr;
    uint16_t textLength = 0;
    uint16_t textCapacity = 0;
    SwfMatrix* textMatrix = nullptr;
    int32_t lineSpacing = 0;  // 16.16 pixels
    int16_t hAlign = -1, vAlign = -1;
    uint16_t encoding = 3;
    uint16_t fontStyle = 0;
    uint8_t layoutFlags = 0;  // bit 2 set by the properties; bit 3 (else 2) picks layout mode 2 (else 1)
    uint8_t paramC = 0;
    // Passed on to the text renderer unchanged.
    int32_t paramA = 0, paramB = 0, paramD = 0, paramE = 0, paramF = 0;
    uint8_t* paramBlock = nullptr;  // 16 bytes
    char* fontName = nullptr;
    int32_t scaleX = 0x10000, scaleY = 0x10000;
    // The rectangle's fills: the image, and while a requested image has not come, the
    // player's default colour.
    ShapeFillStyle imageFill{};
    ShapeFillStyle pendingFill{};

private:
    void SizeImage();
    void FreeText();
    void DropImage();
};

struct LabelCacheEntry {
    const char* name;
    int32_t frame;
    uint32_t frameOffset;
    LabelCacheEntry* next;
};

class FlashMovieAsset : public FlashCharacterAsset {
public:
    FlashMovieAsset(uint16_t id, SwfDataHolder* holder, uint32_t offset, uint32_t length, uint16_t frames);
    ~FlashMovieAsset() override;
    const char* GetClassName() const override { return "FlashMovieAsset"; }
    void AddLabel(const char* name, int32_t frame, uint32_t offset);
    const LabelCacheEntry* FindLabel(const char* name, bool exact) const;

    uint16_t frameCount;
    uint8_t labelsComplete = 0;
    int32_t maxFrameSeen = -1;
    LabelCacheEntry* labelCache = nullptr;
};

class FlashDictionary : public FlashArenaObject {
public:
    explicit FlashDictionary(Play2DPlayer* player);
    ~FlashDictionary();
    void Add(FlashCharacterAsset* c);
    void Remove(FlashCharacterAsset* c);
    FlashCharacterAsset* Find(uint16_t id);
    bool Contains(uint16_t id) const;
    void Clear();
    // Clear, and both tables go (capacities 0): what the destructor does.
    void ClearAndFreeTables();
    // fn(character) for every realised character, low ids first.
    template <typename Fn>
    void ForEachRealized(Fn fn) {
        for (FlashCharacterAsset** table : {low_, high_}) {
            uint16_t capacity = table == low_ ? lowCapacity_ : highCapacity_;
            for (uint32_t i = 0; table != nullptr && i < capacity; ++i)
                if (table[i] != nullptr && (table[i]->assetFlags & FLASH_ASSET_REALIZED) != 0) fn(table[i]);
        }
    }

private:
    FlashCharacterAsset** Slot(uint16_t id) const;
    Play2DPlayer* player_;
    FlashCharacterAsset** low_ = nullptr;
    uint16_t lowCapacity_ = 0;
    FlashCharacterAsset** high_ = nullptr;
    uint16_t highCapacity_ = 0;
};

// ---- display objects and the timeline ----------------------------------------------------------------

class FlashMovie;

class FlashDisplayListObj : public FlashArenaObject {
public:
    FlashDisplayListObj(Play2DPlayer* player, FlashCharacterAsset* asset, FlashMovie* parent, uint16_t depth);
    virtual ~FlashDisplayListObj();
    // The world transforms from the parent's and the local ones: 0, or 0x80f00002 when one
    // found no memory.
    int32_t UpdateWorld();
    virtual void EmitEdges(FlashDisplayList* list, int32_t* order);
    // Text properties of this object and of the siblings after it (a movie passes them to
    // its first child); the first change gives the object its own copy of the text.
    int32_t SetTextProperties(const Play2DTextProperties* list, bool* changed = nullptr);
    int32_t GetTextProperties(Play2DTextProperties* list);
    // The pixels and drawing of the bitmap a shape shows; a movie passes them to its first
    // child. The first change gives the object its own copy of the shape and the bitmap.
    int32_t SetBitmapProperties(const Play2DBitmapProperties* list);
    int32_t GetBitmapFillInfo(uint32_t* width, uint32_t* height, int32_t* format);

    Play2DPlayer* player;
    FlashCharacterAsset* asset;
    FlashMovie* parent;
    FlashDisplayListObj* nextSibling = nullptr;
    uint16_t depth;
    uint16_t clipDepth = 0;
    uint16_t ratio = 0;
    uint8_t visible = 1;
    char name[32] = "";
    SwfMatrix* localMatrix = nullptr;
    SwfMatrix* worldMatrix = nullptr;
    SwfColorTransform* localColor = nullptr;
    SwfColorTransform* worldColor = nullptr;
    void* ownerData = nullptr;
    uint8_t ownerTag = 0;  // 1: placed by a timeline
    // Set through the object API, the local matrix or colour stays until reapplied; the
    // timeline's own values are kept aside meanwhile.
    uint8_t apiFlags = 0;  // OBJ_API_MATRIX, OBJ_API_COLOUR
    SwfMatrix* timelineMatrix = nullptr;
    SwfColorTransform* timelineColor = nullptr;
    // Scale and rotation as last set through the API (16.16; degrees), kept so that reading
    // and writing them again does not drift through the matrix.
    uint8_t overrideFlags = 0;  // OBJ_OVERRIDE_SCALE, OBJ_OVERRIDE_ROTATION
    int32_t overrideScaleX = 0, overrideScaleY = 0, overrideRotation = 0;
    // Counts the changes made through the API: a drawn object whose count moved is redrawn.
    uint32_t revision = 0;
    // The render types (a bit per class) its groups took in the render that last drew it and
    // in the one that drew it before: the software fallback is reported when it is newly taken.
    uint32_t renderPass = 0;
    uint8_t renderTypes = 0, renderTypesBefore = 0;
    // Hidden since the last frame's clean-up, which lets its decoded images go unless it was
    // shown again meanwhile.
    uint8_t areaPending = 0;
};

enum : uint8_t { OBJ_OVERRIDE_SCALE = 0x01, OBJ_OVERRIDE_ROTATION = 0x02 };

enum : uint8_t { OBJ_API_MATRIX = 0x01, OBJ_API_COLOUR = 0x02 };

enum : uint8_t { MOVIE_PLAYED = 0x08, MOVIE_STOPPED = 0x10 };
// Every child movie reported stopped; this movie reported stopped upwards.
enum : uint8_t { MOVIE_CHILDREN_STOPPED = 0x20, MOVIE_STOP_REPORTED = 0x40 };
enum : uint8_t { MIRROR_POSITION = 0x01, MIRROR_SET = 0x02 };

class FlashMovie : public FlashDisplayListObj {
public:
    FlashMovie(Play2DPlayer* player, FlashMovieAsset* asset, FlashMovie* parent, uint16_t depth);
    ~FlashMovie() override;
    void EmitEdges(FlashDisplayList* list, int32_t* order) override;
    FlashMovieAsset* Asset() const { return static_cast<FlashMovieAsset*>(asset); }

    // One frame of this movie and then of its children. 0 or the first failure.
    int32_t Step();
    // Frame index 0-based. Actions of the reached frame run.
    int32_t GotoFrame(int32_t frame);
    int32_t GotoLabel(const char* label, bool exact);
    // Play and Stop report a stopped subtree upwards (at the root, to the owner's
    // movie-state callback) and a movie that plays again.
    void Play();
    void Stop();
    // Whether every child movie (other than `ignore`) reported stopped: then this movie
    // counts as stopped with them, and reports it when it is stopped itself.
    void ReevaluateStopped(const FlashMovie* ignore);
    void ReportStopped();
    void ReportPlaying();
    // The n-th (0-based) child movie of that name, counting in the player's matchCounter
    // (reset by the caller) over every call; deep: child movies are searched too.
    FlashMovie* FindChildNth(const char* name, bool deep, uint16_t n);
    // As FindByPath, taking the n-th match of each element; "*" looks for the remainder
    // anywhere below.
    FlashMovie* FindByPathNth(const char* path, uint16_t n);
    // Mirrors the clip about the vertical line at `position` (stage pixels; the horizontal
    // one on a quarter-turned screen): the image itself (positionMode 0), or, positionMode
    // 1, only where its content lies, keeping its orientation. Applied to the world matrix.
    void SetMirror(int32_t position, bool positionMode);
    void ClearMirror() { mirrorFlags = 0; }
    void ApplyMirror();
    void Rewind();
    FlashMovie* FindByPath(const char* path);
    FlashDisplayListObj* FindChild(const char* name) const;
    void RemoveAllChildren();

    int32_t currentFrame = -1;
    uint8_t released = 0;  // taken off the list while its own tags or actions ran
    // Whether its tags and actions stop here: taken off the list, or its player unloaded or
    // destroyed while it ran.
    bool Stopped() const;
    FlashMovie* nextReleased = nullptr;
    uint8_t playing = 1;
    uint8_t skipNextStep = 0;  // a queued goto already moved the clip this frame
    uint8_t movieFlags = 0;
    uint8_t stopState = MOVIE_CHILDREN_STOPPED;  // MOVIE_CHILDREN_STOPPED, MOVIE_STOP_REPORTED
    uint8_t mirrorFlags = 0;  // MIRROR_POSITION, MIRROR_SET
    int32_t mirrorPosition = 0;  // pixels
    uint32_t cursor = 0;  // offset of the next frame's first tag in the asset's data
    FlashDisplayListObj* children = nullptr;  // by depth, ascending

private:
    // Executes the control tags of the next frame; `actions` runs its action blocks.
    int32_t ReadFrame(bool actions);
    int32_t ExecuteTag(uint16_t code, const uint8_t* body, uint32_t length, uint32_t tagOffset, bool actions,
                       int32_t nesting);
    int32_t Place(const uint8_t* body, uint32_t length, bool second);
    void RemoveAt(uint16_t depth);
    int32_t Define(uint16_t code, const uint8_t* body, uint32_t length, uint32_t offset);
};

// Runs one action block of `length` bytes for `movie`; the block ends at its end code or
// at its length, whichever comes first.
int32_t RunActions(FlashMovie* movie, const uint8_t* block, uint32_t length);
int32_t SetTarget(FlashMovie* movie, const char* path);
// Deletes the movies that were removed while running (none may be running now).
void FlashMovie_DeleteReleased(Play2DPlayer* player);

// ---- the display list ------------------------------------------------------------------------------

struct FlashBox {
    int32_t x0, y0, x1, y1;  // pixels, x1 and y1 exclusive
};

struct FlashEdge {
    FlashDisplayListObj* owner;
    int32_t order;
    int32_t x0, y0, x1, y1;  // 16.16, y0 < y1
    int16_t px0, py0, px1, py1;
    ShapeFillStyle* fill0;  // left fill
    ShapeFillStyle* fill1;  // right fill
    uint8_t downward;
    uint8_t clip;  // index of the clip rectangle that limits the edge's object, kNoClip none
    uint32_t sequence;
    int32_t slope, curX;
    FlashEdge* next;
};

constexpr uint8_t kNoClip = 255;

// What one object drew at the last build: the area its edges cover and a digest of how it
// was drawn, compared at the next build to find the areas that changed.
struct FlashDrawRecord {
    const FlashDisplayListObj* object;
    FlashBox box;
    uint32_t digest;
};

// `count` pixels of a smoothed (bilinearly sampled) clipped bitmap from `row` on: the first
// sampled at (u, v), 16.16 texels less half a texel, each next one (du, dv) further; texels
// outside the w x h bitmap (rows `stride` texels apart) are transparent black. Each sample
// is blended over its pixel through the colour transform `t` (null: none).
void FlashSmoothedRun(uint16_t* row, int32_t count, const uint16_t* px, int32_t w, int32_t h, int32_t stride, int32_t u,
                      int32_t v, int32_t du, int32_t dv, const SwfColorTransform* t);

class FlashDisplayList : public FlashArenaObject {
public:
    explicit FlashDisplayList(Play2DPlayer* player) : player_(player) {}
    ~FlashDisplayList();
    void SetStageSize(int32_t width, int32_t height);
    // The rectangle (target pixels) a render may touch; none: everything.
    void SetUpdateRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void ResetUpdateRect();
    // Builds the edges when they are out of date; the areas that changed go to the player's
    // dirty region.
    int32_t Update();
    // Something the list shows changed: it is built again at the next render, and the
    // player's change stamp moves on.
    void MarkInvalid();
    bool IsValid() const { return valid_; }
    int32_t AddEdge(FlashDisplayListObj* owner, int32_t order, SwfPoint p0, SwfPoint p1, ShapeFillStyle* fill0,
                    ShapeFillStyle* fill1);
    int32_t RenderFull(uint16_t* target, int32_t pitch);
    int32_t RenderAt(uint16_t* target, int32_t pitch, int32_t height, int32_t x, int32_t y);
    void FreeEdges();

    // Every shape and text drawn at the last build is drawn again: their areas join the
    // player's dirty region and the list is built anew.
    void InvalidateAll();
    // Clip layers of the build: the rectangle a layer's own edges make, cut to the clip in
    // effect (`outer`), as a clip index for the objects it masks; `outer` again when the
    // layer is not a rectangle or no index is left.
    uint8_t AddClipLayer(FlashDisplayListObj* layer, uint8_t outer);
    uint8_t CurrentClip() const { return currentClip_; }
    bool Masking() const { return masking_; }
    // An edge or a clip layer of the build could not be kept: the build stops there, what was
    // built is drawn, and the list stays invalid so that the next render builds it again.
    bool BuildFailed() const { return buildFailure_ != 0; }
    void FailBuild(int32_t rc) {
        if (buildFailure_ == 0) buildFailure_ = rc;
    }
    // While the main movie is hidden nothing is drawn, and the decoded images go at the
    // next render (at once when it has never rendered: there are none).
    void HideMainMovie();
    // Every decoded bitmap and text image of the movie goes (made again when next drawn).
    void ReleaseImages();
    void ShowMainMovie();
    bool MainMovieHidden() const { return mainHidden_; }
    // After a frame: the objects hidden during it and still hidden let their decoded images
    // go (a shape the bitmaps of its fills, unless made at run time; a text its image); they
    // are made again when the object is next drawn.
    void DropPendingAreas();
    void SetCurrentClip(uint8_t index) { currentClip_ = index; }

    int32_t stageWidth = 0, stageHeight = 0;
    // Where the turned stage lies in its target (set by a screen rotation).
    int32_t originX = 0, originY = 0;
    Play2DRenderCounts counts{};
    int32_t updateX = 0, updateY = 0, updateW = -1, updateH = -1;  // width -1: none

private:
    int32_t Rebuild();
    void RecordDrawn();
    bool ClipToUpdateRect();
    int32_t Render();
    int32_t NextBatch(FlashEdge* first, FlashEdge** end, FlashBox* box);
    void FillRect(FlashEdge* batch, const FlashBox& box);
    void BlitBitmap(FlashEdge* batch, const FlashBox& box);
    void Rasterise(FlashEdge* first, FlashEdge* end, const FlashBox& box);
    bool CanBlit(FlashEdge* a, FlashEdge* b, FlashBitmapAsset** bitmap);
    void Background();

    Play2DPlayer* player_;
    bool valid_ = false;
    FlashEdge* pending_ = nullptr;
    FlashEdge* tail_ = nullptr;
    FlashEdge* freeEdges_ = nullptr;
    uint32_t edgeSequence_ = 0;
    // The current render: target, its pitch in bytes, where stage (0, 0) lies on it, and the
    // stage rectangle drawn.
    uint16_t* target_ = nullptr;
    int32_t pitch_ = 0;
    int32_t originX_ = 0, originY_ = 0;
    FlashBox clip_{};
    bool ClipToLayer(const FlashEdge* e, FlashBox* box) const;
    FlashBox* clipBoxes_ = nullptr;  // kNoClip entries, taken at the first clip layer (most movies have none)
    uint8_t clipCount_ = 0;
    uint8_t currentClip_ = kNoClip;
    int32_t buildFailure_ = 0;  // the first failure of the build running, 0 none
    bool masking_ = false;    // edges go to maskEdges_ while a clip layer is emitted
    bool mainHidden_ = false;
    bool imagesReleased_ = false;  // while hidden: the decoded images are gone
    bool everRendered_ = false;
    uint32_t renderPass_ = 0;  // counts the renders that drew
    FlashEdge* maskEdges_ = nullptr;
    FlashDrawRecord* drawn_ = nullptr;
    uint32_t drawnCount_ = 0;
    uint32_t drawnBackground_ = 0;
    bool everDrawn_ = false;
};

// ---- the player ------------------------------------------------------------------------------------

struct Play2DTimerLink;

struct Play2DPlayer {
    uint16_t loadState;
    uint16_t movieState;
    uint16_t nextDynamicId;
    uint8_t clearBackground;
    uint8_t headerFlags;
    uint32_t optionWord;
    uint8_t swfVersion, extensionVersion, textOption;
    uint32_t bodyLength;
    SwfRect stageRect;
    uint16_t frameCount, frameRate;
    int32_t frameIntervalMs;
    SwfMatrix rootMatrix;
    uint32_t backgroundColour;
    uint8_t defaultColour[4];
    SwfDataHolder data;
    FlashDictionary* dictionary;
    FlashDisplayList* displayList;
    FlashMovieAsset* rootAsset;
    FlashMovie* rootMovie;
    FlashMovie* targetStack[10];
    uint8_t targetCount;
    Play2DResourceProvider resourceProvider;
    int32_t loadScaleX, loadScaleY;
    int32_t keepDecodedImages;
    Play2DOwnerCallbacks ownerCallbacks;
    int32_t stageOffsetX, stageOffsetY;
    void* urlUser;
    Play2DUrlCallback urlCallback;
    FlashMovie* released;  // movies removed while they ran, deleted when the step is over
    uint8_t header[29];
    uint8_t headerBytes;
    int32_t textImageSlot;  // the message slot of delivered text images, -1 none
    Play2DPlayer* nextLive;  // the players that exist, for checking a delivery's player
    QvRegion dirty;          // stage pixels changed since the last render
    Play2DQueuedAction* actionHead;
    Play2DQueuedAction* actionTail;
    uint16_t queuedActionCount;
    uint16_t matchCounter;
    Play2DPollEntry* pollList;
    Play2DTimerLink* timerObjects;
    FlashDisplayListObj* hoverObject;
    FlashDisplayListObj* pressedObject;
    uint8_t rotation;  // 0 none, 1 quarter turn, 2 the other way, 3 half turn
    int32_t savedOriginX, savedOriginY;
    int32_t mirrorBase;
    uint32_t rendererParameters[2];
    uint32_t palette[256];  // SetPalette's colours, bytes opacity, red, green, blue from least significant
    uint16_t paletteCount;
    uint32_t frameReads;  // frames its movies read or rewound: a step that read none changed nothing
    // Moves on (Play2D_NoteChange) at every frame read or rewind, every object made, and
    // every change that invalidates the display list; unique among the players.
    uint32_t changeStamp;
    uint32_t pendingAreaCount;  // objects hidden since the last frame's clean-up
    uint32_t calls;  // calls running its movies' timelines now (nested through callbacks)
    // Display objects that exist now; the timeline makes no more than
    // kPlay2DMaxDisplayObjects, so that a step's and a frame's work stays bounded.
    uint32_t liveObjects;
    // Unloaded (PLAY2D_HALT_UNLOAD) or destroyed (PLAY2D_HALT_DESTROY) while its movies ran:
    // they stop at once, and the last running call carries the unload or destroy out.
    uint8_t halted;
};

// Gives the player a new change stamp (what its movies show may have changed).
void Play2D_NoteChange(Play2DPlayer* player);

// The display objects a player's timelines make at most: a sprite that places itself several
// times would otherwise make two or more to the power of the nesting depth (every one
// stepped and drawn each frame). Far above what a screen of the camera holds.
constexpr uint32_t kPlay2DMaxDisplayObjects = 4096;

constexpr uint8_t PLAY2D_HALT_UNLOAD = 1;
constexpr uint8_t PLAY2D_HALT_DESTROY = 2;

// Held over a call that runs a player's timelines (steps, gotos, queued actions, the start):
// an unload or destroy asked for meanwhile is carried out when the outermost one ends, so
// nothing the running movies use goes while they run.
class Play2DCall {
public:
    explicit Play2DCall(Play2DPlayer* player) : player_(player) { ++player_->calls; }
    ~Play2DCall();
    Play2DCall(const Play2DCall&) = delete;
    Play2DCall& operator=(const Play2DCall&) = delete;

private:
    Play2DPlayer* player_;
};

struct Play2DTimerLink {
    FlashDisplayListObj* object;
    Play2DTimerLink* next;
};

void Play2D_Message(const char* text);
// The movie that control operations address: the top of the target stack, else the root.
FlashMovie* Play2D_CurrentTarget(Play2DPlayer* player);
// A run-time character id not in the dictionary (counting down from 0xFFFE); 0 when none
// is left.
uint16_t Play2D_AllocDynamicId(Play2DPlayer* player);
// After a timeline jump or step from the API: the movies removed meanwhile go and the
// display list is built again. Answers rc.
int32_t Play2D_TimelineChanged(Play2DPlayer* player, int32_t rc);

// A run-time character over the tag data of `shared`, realised and in the dictionary (a
// per-object copy); null with *rc the failure.
template <typename Asset>
Asset* Play2D_RuntimeCopy(Play2DPlayer* p, const FlashCharacterAsset* shared, uint8_t tag, int32_t* rc) {
    uint16_t id = Play2D_AllocDynamicId(p);
    auto* copy = id != 0 ? new Asset(id, shared->holder, shared->dataOffset, shared->dataLength, tag) : nullptr;
    if (copy == nullptr) {
        *rc = QV_ERR_MEMORY;
        return nullptr;
    }
    *rc = copy->Realize(p, copy->dataLength);
    if (*rc == 0) {
        p->dictionary->Add(copy);
        if (!p->dictionary->Contains(id)) *rc = QV_ERR_MEMORY;
    }
    if (*rc != 0) {
        delete copy;
        return nullptr;
    }
    copy->assetFlags |= FLASH_ASSET_RUNTIME;
    return copy;
}
// The object shows its shared character (of `kind`, id `sharedId`) again instead of its
// copy, which goes with its last use.
int32_t Play2D_RevertCopy(FlashDisplayListObj* object, FlashCharacterAsset* copy, uint16_t sharedId, uint8_t kind);

// Frees the queued actions and the timer links and forgets the pointer's objects (the
// poll entries are the caller's and are only unlinked).
void Play2D_ReleaseControlState(Play2DPlayer* player);
// Whether the player exists (a delivered text image may name one destroyed meanwhile).
bool Play2D_IsLive(const Play2DPlayer* player);
