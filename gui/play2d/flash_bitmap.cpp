// Per-object bitmap properties: the pixels a placed shape shows through its clipped-bitmap
// fill are replaced, dropped or drawn differently on the object's own copies of the shape
// and its bitmap, so that every other object keeps showing the shared ones.
#include <cstring>

#include "gui/play2d/flash.h"
#include "gui/port/port.h"

namespace {

constexpr int32_t kErrUnsupported = static_cast<int32_t>(0x80f00003u);
constexpr uint32_t kImageFormat4444 = 13;  // the engine's RGBA4444 images
constexpr uint8_t kBitmapFormat4444 = 16;  // the same pixels as a bitmap format

// Gives null for an unknown id and for a character of another kind, which makes the cast valid.
// The lookup may realize the character.
FlashBitmapAsset* bitmap_named(Play2DPlayer* p, uint16_t id) {
    FlashCharacterAsset* c = p->dictionary->Find(id);
    return c != nullptr && c->characterKind == FLASH_KIND_BITMAP ? static_cast<FlashBitmapAsset*>(c) : nullptr;
}

// For copies that have no use yet: they would not reach ReleaseUse, so they are taken out of the
// dictionary and deleted directly.
void discard(Play2DPlayer* p, FlashCharacterAsset* c) {
    p->dictionary->Remove(c);
    delete c;
}

// Gives the object its own shape and bitmap; *bitmap becomes the copied bitmap.
int32_t make_copies(FlashDisplayListObj* object, FlashShapeAsset* shape, FlashBitmapAsset** bitmap) {
    Play2DPlayer* p = object->player;
    FlashBitmapAsset* shared = *bitmap;
    // Only the lossless tags can be decoded again by a copy.
    if (shared->tagCode != 20 && shared->tagCode != 36) return QV_ERR_MEMORY;
    int32_t rc = 0;
    // Both copies are made before the object is touched, so a failure leaves it showing the shared
    // shape.
    auto* shapeCopy = Play2D_RuntimeCopy<FlashShapeAsset>(p, shape, shape->tagCode, &rc);
    if (shapeCopy == nullptr) return rc;
    auto* bitmapCopy = Play2D_RuntimeCopy<FlashBitmapAsset>(p, shared, shared->tagCode, &rc);
    if (bitmapCopy == nullptr || shapeCopy->ClippedBitmapFill() == nullptr) {
        if (bitmapCopy != nullptr) discard(p, bitmapCopy);
        discard(p, shapeCopy);
        return rc != 0 ? rc : QV_ERR_MEMORY;
    }
    shapeCopy->sharedId = shape->characterId;
    // The fill is found through the bitmap it names at this moment, the shared one, and then
    // pointed at the copy.
    shapeCopy->SetClippedBitmapId(bitmapCopy->characterId);
    // This use belongs to the shape copy, whose destructor gives it back.
    bitmapCopy->AddUse();
    shapeCopy->bitmapCopy = bitmapCopy;
    // A count of at most one means that no other object uses the shared shape, so the decoded
    // pixels of its bitmap can go. GetSurface decodes them again when needed. The count has to be
    // read before ReleaseUse below.
    if (shape->useCount <= 1) shared->ReleasePixelsUnlessKept();
    shapeCopy->AddUse();
    object->asset = shapeCopy;
    // Comes last because it may delete the old shape, whose id and count were read above.
    shape->ReleaseUse();
    *bitmap = bitmapCopy;
    return 0;
}

// The format class the entity layer sees for a bitmap format.
int32_t format_class(uint8_t format) {
    switch (format) {
    case 3: case 11: return 0;
    case 4: case 12: case 19: case 147: return 1;
    case 5: case 13: case 140: case 141: return 3;
    case 6: return 2;
    case 10: return 7;
    case 14: case 142: return 9;
    case 16: case 144: return 8;
    case 21: return 10;
    default: return PLAY2D_ERR_GENERIC;
    }
}

}  // namespace

void FlashBitmapAsset::ReleasePixelsUnlessKept() {
    if (player == nullptr || player->keepDecodedImages == 0) ReleasePixels();
}

// Takes a caller's image as the new surface, either in place or as a copy. On an error the old
// pixels stay and the caller's release function is not called.
int32_t FlashBitmapAsset::SetPixels(const Play2DBitmapProperties* list) {
    if (list->pixels == nullptr || list->width == 0 || list->height == 0) return QV_ERR_ARGUMENT;
    size_t bytes = static_cast<size_t>(storedWidth) * storedHeight * 2;
    if (surface == list->pixels) {
        PORT_FlushCache(list->pixels, bytes);
        return 0;
    }
    // The image must reach the right edge of the stored rows: with a stored width of 64 and x =
    // 16, the width must be 48. In a copy, the columns to the left of x stay zero.
    if (static_cast<uint32_t>(list->x) + list->width != storedWidth || storedHeight == 0) return PLAY2D_ERR_GENERIC;
    // In place the image must be the whole stored image, top row first.
    bool inPlace = list->wrap == 1;
    if (inPlace && (list->x != 0 || list->bottomUp != 0 || list->height < storedHeight)) return PLAY2D_ERR_GENERIC;
    uint16_t* copy = nullptr;
    if (!inPlace) {
        copy = static_cast<uint16_t*>(qvCalloc(1, bytes));
        if (copy == nullptr) return QV_ERR_MEMORY;
        // Extra rows are ignored, and rows that the caller did not supply stay zero from qvCalloc.
        uint32_t rows = list->height < storedHeight ? list->height : storedHeight;
        for (uint32_t r = 0; r < rows; ++r) {
            // A bottom-up image of height 4 fills row 0 from its row 3.
            uint32_t from = list->bottomUp != 0 ? list->height - 1u - r : r;
            std::memcpy(copy + static_cast<size_t>(r) * storedWidth + list->x,
                        list->pixels + static_cast<size_t>(from) * list->width, static_cast<size_t>(list->width) * 2);
        }
    }
    // Done after the checks and the copy, so nothing is lost if one of them fails. It also sends
    // back pixels lent by an earlier call.
    ReleasePixels();
    format = kBitmapFormat4444;
    rowBytes = storedWidth * 2u;
    if (inPlace) {
        surface = list->pixels;
        owned = 0;
        // Kept until ReleasePixels, which tells the lender that the pixels are no longer used. A
        // copied image is handed back at once instead.
        lentRelease = list->release;
        lentUser = list->releaseUser;
    } else {
        surface = copy;
        owned = 1;
        if (list->release != nullptr) list->release(list->releaseUser, list->pixels);
    }
    PORT_FlushCache(const_cast<uint16_t*>(surface), bytes);
    return 0;
}

// The first clipped fill whose id leads to a bitmap; fills with a missing bitmap are passed over.
// Before Realize there is no player, and the result is null.
ShapeFillStyle* FlashShapeAsset::ClippedBitmapFill() {
    for (ShapeFillStyle* f = fills; f != nullptr; f = f->next)
        if (f->type == FILL_BITMAP_CLIP && player != nullptr && bitmap_named(player, f->bitmapId) != nullptr) return f;
    return nullptr;
}

void FlashShapeAsset::SetClippedBitmapId(uint16_t id) {
    if (ShapeFillStyle* f = ClippedBitmapFill()) f->bitmapId = id;
}

void FlashShapeAsset::SetClippedBitmapFlags(bool perPixelOpacity) {
    ShapeFillStyle* f = ClippedBitmapFill();
    if (f == nullptr) return;
    // Exchanges the opaque or blend choice and marks the fill as replaced, while the invisible
    // flag and the upper four bits are kept.
    f->fillFlags = static_cast<uint8_t>((f->fillFlags & (FILL_INVISIBLE | 0xF0)) | (perPixelOpacity ? FILL_BLEND : FILL_OPAQUE) |
                                        FILL_REPLACED);
}

// Works by fill and not by bitmap, so a bitmap named by two fills is visited twice.
void FlashShapeAsset::ForEachBitmapFill(void (*fn)(FlashBitmapAsset*, void*, void*), void* arg, void* user) {
    for (ShapeFillStyle* f = fills; f != nullptr && player != nullptr; f = f->next)
        if (f->type == FILL_BITMAP_REPEAT || f->type == FILL_BITMAP_CLIP)
            if (FlashBitmapAsset* bitmap = bitmap_named(player, f->bitmapId)) fn(bitmap, arg, user);
}

// Changes the object's private copies, which are made on the first call that is not a revert, even
// if no other flag is set.
int32_t FlashDisplayListObj::SetBitmapProperties(const Play2DBitmapProperties* list) {
    if (list == nullptr) return QV_ERR_ARGUMENT;
    if (asset != nullptr && asset->characterKind == FLASH_KIND_MOVIE) {
        // A clip passes the request to its first child, and a nested clip does the same. A clip
        // without children has no target.
        FlashDisplayListObj* first = static_cast<FlashMovie*>(this)->children;
        return first != nullptr ? first->SetBitmapProperties(list) : PLAY2D_ERR_TARGET;
    }
    if (list->reserved != 0) return kErrUnsupported;
    if (asset == nullptr || asset->characterKind != FLASH_KIND_SHAPE) return PLAY2D_ERR_TARGET;
    auto* shape = static_cast<FlashShapeAsset*>(asset);
    ShapeFillStyle* fill = shape->ClippedBitmapFill();
    if (fill == nullptr) return PLAY2D_ERR_TARGET;
    FlashBitmapAsset* bitmap = bitmap_named(player, fill->bitmapId);
    bool isCopy = (shape->assetFlags & FLASH_ASSET_RUNTIME) != 0;
    bool changed = false;
    int32_t rc = 0;
    // A plain comparison, so a revert wins over whatever lower flags are set with it. An object
    // without copies has nothing to undo, which counts as success.
    if (list->flags >= PLAY2D_BITMAP_REVERT) {
        if (!isCopy) return 0;
        rc = Play2D_RevertCopy(this, shape, shape->sharedId, FLASH_KIND_SHAPE);  // its bitmap goes with it
        if (rc != 0) return rc;
        changed = true;
    } else {
        if (!isCopy) {
            rc = make_copies(this, shape, &bitmap);
            if (rc != 0) return rc;
            // make_copies has replaced the asset, so the shape and fill pointers must be fetched
            // again.
            shape = static_cast<FlashShapeAsset*>(asset);
            fill = shape->ClippedBitmapFill();
            changed = true;
        }
        if ((list->flags & PLAY2D_BITMAP_DROP) != 0) {
            // The copy still has the tag's data, so the next GetSurface decodes the original
            // image. Drop takes precedence if new pixels are passed as well.
            bitmap->ReleasePixels();
            changed = true;
        } else if ((list->flags & PLAY2D_BITMAP_PIXELS) != 0) {
            rc = bitmap->SetPixels(list);
            if (rc != 0) return rc;
            shape->SetClippedBitmapFlags(bitmap->tagCode == 36);
            changed = true;
        }
        if ((list->flags & PLAY2D_BITMAP_SMOOTHING) != 0) {
            auto v = static_cast<uint8_t>(list->smoothing != 0 ? 1 : 0);
            // Compared before it is stored, so setting the same value again does not cause a
            // redraw.
            changed |= bitmap->smoothing != v;
            bitmap->smoothing = v;
        }
        if ((list->flags & PLAY2D_BITMAP_OPAQUE) != 0) {
            auto v = static_cast<uint8_t>(list->opaque != 0 ? 1 : 0);
            changed |= bitmap->opaqueCopy != v;
            bitmap->opaqueCopy = v;
        }
    }
    if (changed) player->displayList->MarkInvalid();
    return 0;
}

// Reports the size of the image itself, without padding. Null output pointers are skipped.
int32_t FlashDisplayListObj::GetBitmapFillInfo(uint32_t* width, uint32_t* height, int32_t* format) {
    if (asset == nullptr || asset->characterKind != FLASH_KIND_SHAPE) return PLAY2D_ERR_GENERIC;
    ShapeFillStyle* fill = static_cast<FlashShapeAsset*>(asset)->ClippedBitmapFill();
    FlashBitmapAsset* bitmap = fill != nullptr ? bitmap_named(player, fill->bitmapId) : nullptr;
    if (bitmap == nullptr) return PLAY2D_ERR_GENERIC;
    if (width != nullptr) *width = bitmap->imageWidth;
    if (height != nullptr) *height = bitmap->imageHeight;
    if (format != nullptr) *format = format_class(bitmap->format);
    return 0;
}

int32_t Play2D_ObjSetBitmapProperties(FlashDisplayListObj* object, const Play2DBitmapProperties* list) {
    return object != nullptr ? object->SetBitmapProperties(list) : PLAY2D_ERR_TARGET;
}

int32_t Play2D_ObjGetBitmapInfo(FlashDisplayListObj* object, uint32_t* width, uint32_t* height, int32_t* format) {
    if (object == nullptr) return PLAY2D_ERR_TARGET;
    if (object->asset != nullptr && object->asset->characterKind == FLASH_KIND_MOVIE) {
        // Goes down one level only, unlike the setter: if the first child is a clip too, the call
        // below returns an error.
        FlashDisplayListObj* first = static_cast<FlashMovie*>(object)->children;
        if (first == nullptr) return PLAY2D_ERR_TARGET;
        object = first;
    }
    return object->GetBitmapFillInfo(width, height, format);
}

int32_t Play2D_SetTextPropertiesByPath(Play2DPlayer* p, const char* path, const Play2DTextProperties* list) {
    if (list == nullptr) return QV_ERR_ARGUMENT;
    FlashDisplayListObj* o = Play2D_FindObject(p, path);
    // A path that leads nowhere counts as success here, while the getter below reports a missing
    // target.
    return o != nullptr ? o->SetTextProperties(list) : 0;
}

int32_t Play2D_GetTextPropertiesByPath(Play2DPlayer* p, const char* path, Play2DTextProperties* list) {
    FlashDisplayListObj* o = Play2D_FindObject(p, path);
    return o != nullptr ? o->GetTextProperties(list) : PLAY2D_ERR_TARGET;
}

int32_t Play2D_SetBitmapPropertiesByPath(Play2DPlayer* p, const char* path, const Play2DBitmapProperties* list) {
    if (list == nullptr) return QV_ERR_ARGUMENT;
    // The format matters only when pixels are passed. It has to be tested here because SetPixels
    // does not look at it and takes the data as 16-bit pixels.
    if ((list->flags & PLAY2D_BITMAP_PIXELS) != 0 && list->format != kImageFormat4444) return QV_ERR_ARGUMENT;
    FlashDisplayListObj* o = Play2D_FindObject(p, path);
    return o != nullptr ? o->SetBitmapProperties(list) : PLAY2D_ERR_TARGET;
}
