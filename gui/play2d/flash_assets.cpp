// Characters: the base with its counted use, bitmaps in the engine's own pixel formats,
// shapes parsed into styles and records and drawn as flattened edges, movie-clip
// characters with their label cache, and the dictionary from id to character.
#include <cstdint>
#include <cstring>

#include "gui/play2d/flash.h"
#include "gui/port/port.h"
#include "gui/ugl/module/math/uglFixed.h"

// ---- base ----------------------------------------------------------------------------------------------

FlashCharacterAsset::FlashCharacterAsset(uint16_t id, uint8_t kind, SwfDataHolder* h, uint32_t offset, uint32_t length)
    : characterId(id), characterKind(kind), holder(h), dataOffset(offset), dataLength(length) {
    // Each character holds one count on its data holder, because it keeps an offset and a length
    // instead of bytes of its own. The destructor gives that count back.
    ++holder->refCount;
}

FlashCharacterAsset::~FlashCharacterAsset() {
    // The character that brings the count to zero resets the holder, so nothing may read this
    // character's data after this point.
    if (--holder->refCount == 0) holder->Reset(0);
}

// The base has nothing to parse. The flag tells FlashDictionary::Find that this step is done, so
// it is not repeated on later lookups. The overrides set it before they parse, so a failed parse
// is not tried again by Find either.
int32_t FlashCharacterAsset::Realize(Play2DPlayer* p, uint32_t) {
    player = p;
    assetFlags |= FLASH_ASSET_REALIZED;
    return 0;
}

// A count that is already zero stays there. At zero the character deletes itself if the dictionary
// has let go of it or if it was made at run time; otherwise it stays in its slot for later use. A
// caller must not touch the character after giving up its own use.
uint16_t FlashCharacterAsset::ReleaseUse() {
    if (useCount > 0) --useCount;
    // Copied to a local because the object may be gone by the time the result is returned.
    uint16_t left = useCount;
    if (left == 0 && (assetFlags & (FLASH_ASSET_ORPHANED | FLASH_ASSET_RUNTIME)) != 0) {
        // The slot is emptied before the delete so that no lookup can reach a dead character.
        // Remove compares pointers, so an orphan whose id now belongs to another character leaves
        // that one alone.
        if (player != nullptr) player->dictionary->Remove(this);
        delete this;
    }
    return left;
}

// ---- bitmaps -------------------------------------------------------------------------------------------

namespace {

// Bytes in one stored row. Format 3 rounds up to four bytes, so width 5 gives 8; format 4 does the
// same with two bytes a pixel, so width 3 gives 8, not 6. Format 10 packs two pixels in a byte and
// rounds up to an even count, so width 5 gives 4. An unknown format gives 0, which Decode treats
// as a bitmap without pixels.
uint32_t row_bytes(uint8_t format, uint32_t w) {
    switch (format) {
    case 3: return (w + 3) & ~3u;
    case 4: return (2 * w + 2) & ~3u;
    case 5: case 13: case 14: case 141: case 142: case 143: return 4 * w;
    case 6: return 3 * w;
    case 10: return ((w + 3) >> 1) & ~1u;
    case 11: case 17: case 145: case 146: return w;
    case 12: case 16: case 19: case 21: case 140: case 144: case 147: return 2 * w;
    default: return 0;
    }
}

}  // namespace

FlashBitmapAsset::FlashBitmapAsset(uint16_t id, SwfDataHolder* h, uint32_t offset, uint32_t length, uint8_t tag)
    : FlashCharacterAsset(id, FLASH_KIND_BITMAP, h, offset, length), tagCode(tag) {}

FlashBitmapAsset::FlashBitmapAsset(uint16_t id, uint8_t kind, SwfDataHolder* h, uint32_t offset, uint32_t length,
                                   uint8_t tag)
    : FlashCharacterAsset(id, kind, h, offset, length), tagCode(tag) {}

// Pixels must go through ReleasePixels, since the surface may be lent by a caller who has to be
// told, owned by this object, or simply point into the movie data.
FlashBitmapAsset::~FlashBitmapAsset() {
    useCount = 0;
    ReleasePixels();
}

// Reads the header without changing the bitmap, so Decode can use it on the tag and on a resource
// entry alike and compare the two.
FlashBitmapAsset::Header FlashBitmapAsset::ReadHeader(const uint8_t* data, uint32_t length) const {
    Header h{};
    SwfReader r(data, length);
    uint8_t f = r.ReadU8();
    // Bit 0x40 of the format byte is not part of the format. It says that an extension byte
    // follows the height.
    h.format = f & static_cast<uint8_t>(~0x40u);
    h.width = r.ReadU16();
    h.height = r.ReadU16();
    // The value that holds when the extension byte does not carry a method of its own.
    h.compression = 1;
    if ((f & 0x40) != 0) {
        h.ext = r.ReadU8();
        // The optional fields have no tags or lengths, so they must be read in this order and just
        // when their bit is set; one skipped field would shift those after it and the start of the
        // pixels.
        if ((h.ext & 0x01) != 0) h.resource = r.ReadU16();
        if ((h.ext & 0x02) != 0) h.padColumns = r.ReadU16();
        if ((h.ext & 0x04) != 0) h.padRows = r.ReadU16();
        if ((h.ext & 0x08) != 0) h.compression = r.ReadU8();
        if ((h.ext & 0x10) != 0) {
            uint8_t n = r.ReadU8();
            // The length byte counts itself: 5 skips four more bytes, while 0 and 1 skip none.
            if (n > 1) r.Skip(n - 1u);
        }
    }
    h.pixels = r.Position();
    h.ok = !r.Failed();
    return h;
}

void FlashBitmapAsset::Apply(const Header& h) {
    format = h.format;
    imageWidth = h.width;
    imageHeight = h.height;
    padColumns = h.padColumns;
    padRows = h.padRows;
    compression = h.compression;
    // The sum is cut to 16 bits. Width 65535 with 2 columns of padding gives 1, which Decode
    // recognises because the stored width is then smaller than the image width.
    storedWidth = static_cast<uint16_t>(h.padColumns != 0 ? h.width + h.padColumns : h.width);
    storedHeight = static_cast<uint16_t>(h.padRows != 0 ? h.height + h.padRows : h.height);
    rowBytes = row_bytes(format, storedWidth);
}

// Takes the sizes and the format from the header and leaves the pixels alone; they are decoded at
// the first GetSurface. A header cut short is not reported here but by Decode, which reads it
// again.
int32_t FlashBitmapAsset::Realize(Play2DPlayer* p, uint32_t) {
    player = p;
    assetFlags |= FLASH_ASSET_REALIZED;
    Apply(ReadHeader(Data(), dataLength));
    return 0;
}

// Judged by the row size, not by a list of formats. The test for zero is needed because an unknown
// format or an empty image would otherwise pass as 0 == 0.
bool FlashBitmapAsset::Is16Bit() const { return rowBytes == 2u * storedWidth && storedWidth != 0; }

// Leaves the surface in one of three states: null, pointing into the movie data with owned 0, or a
// buffer of its own with owned 1. Success does not promise a surface, since formats below 10 and
// empty images return 0 without one.
int32_t FlashBitmapAsset::Decode() {
    ReleasePixels();
    Header h = ReadHeader(Data(), dataLength);
    if (!h.ok) return PLAY2D_ERR_TRUNCATED;
    const uint8_t* pixels = Data() + h.pixels;
    uint32_t available = dataLength - static_cast<uint32_t>(h.pixels);
    const void* resource = nullptr;
    if ((h.ext & 0x01) != 0) {
        // Pixels kept in the engine's resource set, behind a header that must match the tag's.
        const Play2DResourceProvider& rp = player->resourceProvider;
        uint32_t rlength = 0;
        // A provider without a get function, a failed call and a null entry are treated alike.
        // Nothing has been borrowed in these cases, so nothing is released.
        if (rp.get == nullptr || rp.get(rp.set, h.resource, tagCode == 36 ? 1u : 0u, &resource, &rlength) != 0 ||
            resource == nullptr)
            return QV_ERR_FAILED;
        Header e = ReadHeader(static_cast<const uint8_t*>(resource), rlength);
        // The entry must describe the same image as the tag, padding included, because the sizes
        // used below come from the tag. It may not refer to a further resource either, so the
        // lookup goes one level deep.
        if (!e.ok || e.format != h.format || e.width != h.width || e.height != h.height ||
            e.padColumns != h.padColumns || e.padRows != h.padRows || (e.ext & 0x01) != 0) {
            // This return skips the common release at the end of the method, so the entry has to
            // go back here.
            if (rp.release != nullptr) rp.release(rp.set, h.resource, resource);
            return QV_ERR_FAILED;
        }
        pixels = static_cast<const uint8_t*>(resource) + e.pixels;
        available = rlength - static_cast<uint32_t>(e.pixels);
    }
    Apply(h);
    int32_t rc = 0;
    uint32_t size = rowBytes * storedHeight;
    if (storedWidth < imageWidth || storedHeight < imageHeight) {
        // Padding that takes the stored size beyond 16 bits leaves no stored size the image
        // fits in.
        rc = QV_ERR_FAILED;
    } else if (format < 10 || size == 0) {
        rc = 0;
    } else if (compression == 0) {
        // Raw pixels are used in place, so they must all lie inside the data.
        if (available < size) rc = PLAY2D_ERR_TRUNCATED;
        else if ((reinterpret_cast<uintptr_t>(pixels) & 1) == 0) surface = reinterpret_cast<const uint16_t*>(pixels);
        else {
            // Pixels at an odd offset of the movie cannot be read as 16-bit words in place.
            auto* copy = static_cast<uint16_t*>(qvMalloc(size));
            if (copy == nullptr) rc = QV_ERR_MEMORY;
            else {
                std::memcpy(copy, pixels, size);
                surface = copy;
                // Tells ReleasePixels to free the buffer; a surface inside the movie data must
                // stay at 0.
                owned = 1;
            }
        }
    } else if (compression == 2) {
        auto* out = static_cast<uint16_t*>(qvMalloc(size));
        if (out == nullptr) rc = QV_ERR_MEMORY;
        else if (PORT_Decompress(pixels, static_cast<int32_t>(available), out, static_cast<int32_t>(size)) != 0) {
            // The output may be partly written, so it is freed and the surface stays null.
            qvFree(out);
            rc = QV_ERR_FAILED;
        } else {
            PORT_FlushCache(out, size);
            surface = out;
            owned = 1;
        }
    } else {
        rc = QV_ERR_FAILED;  // the first method's decompressor is not part of this system
    }
    // The pixels of a resource entry are copied before the entry goes back, so no surface
    // outlives the entry it was made from.
    if (resource != nullptr) {
        // Just raw pixels used in place still point into the entry here. Decompressed pixels and
        // the copy made for an odd address already have a buffer of their own.
        if (rc == 0 && surface != nullptr && owned == 0) {
            auto* copy = static_cast<uint16_t*>(qvMalloc(size));
            if (copy == nullptr) rc = QV_ERR_MEMORY;
            else std::memcpy(copy, surface, size);
            surface = copy;
            // If the copy failed, the surface is null by now and there is nothing to own.
            owned = copy != nullptr ? 1 : 0;
        }
        const Play2DResourceProvider& rp = player->resourceProvider;
        if (rp.release != nullptr) rp.release(rp.set, h.resource, resource);
    }
    return rc;
}

// Decodes on first use. After a failed decode the surface is still null, so the caller gets null
// and the next call tries again. Before Realize there is no player and no attempt is made.
const uint16_t* FlashBitmapAsset::GetSurface() {
    if (surface == nullptr && player != nullptr) Decode();
    return surface;
}

// Returns the bitmap to its undecoded state and can be called repeatedly. Pointers handed out
// earlier by GetSurface, Rotated or Tinted must not be used afterwards.
void FlashBitmapAsset::ReleasePixels() {
    // Lent pixels go back to their lender while the surface still holds their address. SetPixels
    // keeps owned at 0 for them, so they are not freed as well below.
    if (lentRelease != nullptr && surface != nullptr) lentRelease(lentUser, const_cast<uint16_t*>(surface));
    lentRelease = nullptr;
    lentUser = nullptr;
    if (owned != 0) qvFree(const_cast<uint16_t*>(surface));
    surface = nullptr;
    owned = 0;
    qvFree(rotated);
    rotated = nullptr;
    rotatedB = 0;
    // The tint goes too, because it is recognised by the address of its source. A later buffer
    // could be given the same address and would then be taken for the old one.
    DropTint();
}

void FlashBitmapAsset::DropTint() {
    qvFree(tinted);
    tinted = nullptr;
    tintSource = nullptr;
    tintCount = 0;
}

// Keeps one tinted copy, valid for one source address, pixel count and colour. A call that differs
// in one of them frees the previous result, so callers must not hold on to it across calls.
const uint16_t* FlashBitmapAsset::Tinted(const uint16_t* src, size_t count, uint32_t rgb) {
    if (src == nullptr || count == 0) return nullptr;
    if (tinted != nullptr && tintSource == src && tintCount == count && tintColour == rgb) return tinted;
    DropTint();
    tinted = static_cast<uint16_t*>(qvCalloc(count, 2));
    if (tinted == nullptr) return nullptr;
    // Keeps the top four bits of each colour part and leaves the low four bits to the source's
    // alpha. The colour 0x804020 becomes 0x8420, and a source pixel 0x123F then becomes 0x842F.
    auto colour = static_cast<uint16_t>(((rgb >> 8) & 0xF000) | ((rgb >> 4) & 0x0F00) | (rgb & 0x00F0));
    for (size_t i = 0; i < count; ++i) tinted[i] = static_cast<uint16_t>(colour | (src[i] & 0xF));
    tintSource = src;
    tintCount = count;
    tintColour = rgb;
    ++tintPasses;
    return tinted;
}

// Gives the image turned by a quarter, in the direction of the sign of b, and keeps one such copy.
// Asking for the other direction frees the first. Without a 16-bit surface the result is null.
const uint16_t* FlashBitmapAsset::Rotated(int32_t b) {
    const uint16_t* src = GetSurface();
    if (src == nullptr || !Is16Bit()) return nullptr;
    if (rotated != nullptr && rotatedB == b) return rotated;
    // The tint may have been made from the turned copy that is about to be freed, and its source
    // address would then be stale. If both are null, the call does nothing.
    if (tintSource == rotated) DropTint();
    qvFree(rotated);
    rotated = nullptr;
    uint32_t w = imageWidth, h = imageHeight;
    // The image height becomes the row length of the turned copy: height 5 gives rows of 8. The
    // three spare columns stay zero from qvCalloc.
    uint32_t stride = (h + 3) & ~3u;  // rows of whole groups of four pixels
    rotated = static_cast<uint16_t*>(qvCalloc(static_cast<size_t>(stride) * w, 2));
    if (rotated == nullptr) return nullptr;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Source rows are storedWidth apart, so padding is stepped over and not copied. With a
            // 2 by 3 image the stride is 4: texel (1, 0) goes to index 1 * 4 + 2 = 6 for b = +1
            // and to index 0 for b = -1.
            uint16_t v = src[y * storedWidth + x];
            // b = +1: texel (x, y) lands at column h - 1 - y, row x; b = -1: column y, row w - 1 - x.
            if (b > 0) rotated[x * stride + (h - 1 - y)] = v;
            else rotated[(w - 1 - x) * stride + y] = v;
        }
    rotatedB = b;
    return rotated;
}

// ---- shapes --------------------------------------------------------------------------------------------

FlashShapeAsset::FlashShapeAsset(uint16_t id, SwfDataHolder* h, uint32_t offset, uint32_t length, uint8_t tag)
    : FlashCharacterAsset(id, FLASH_KIND_SHAPE, h, offset, length), tagCode(tag) {}

// Styles of the successive groups hang on one fill list and one line list, so a single walk over
// each frees them. Records merely point at styles and do not own them.
FlashShapeAsset::~FlashShapeAsset() {
    // Gives back the use that make_copies took. A run-time bitmap with no other use deletes itself
    // here.
    if (bitmapCopy != nullptr) bitmapCopy->ReleaseUse();
    for (ShapeFillStyle* f = fills; f != nullptr;) {
        ShapeFillStyle* n = f->next;
        qvFree(f);
        f = n;
    }
    for (ShapeLineStyle* l = lines; l != nullptr;) {
        ShapeLineStyle* n = l->next;
        qvFree(l);
        l = n;
    }
    for (ShapeRecord* r = records; r != nullptr;) {
        ShapeRecord* n = r->next;
        qvFree(r);
        r = n;
    }
}

namespace {

// Red, green and blue come first in the data, but alpha lands in the lowest byte: 0x12, 0x34, 0x56
// without alpha gives 0x563412FF. ReadStyles relies on this when it takes the alpha with a cast to
// eight bits.
uint32_t rgba(SwfReader& r, bool alpha) {
    uint32_t red = r.ReadU8(), green = r.ReadU8(), blue = r.ReadU8();
    uint32_t a = alpha ? r.ReadU8() : 255u;
    return a | red << 8 | green << 16 | blue << 24;
}

// During parsing the newest group is the tail of its list, so an index beyond that group runs off
// the end and gives null. An empty group has a null first style and gives null for any index.
template <typename T>
T* nth(T* first, uint32_t index) {  // 1-based; 0 and past the list give none
    if (index == 0) return nullptr;
    T* s = first;
    for (uint32_t i = 1; s != nullptr && i < index; ++i) s = s->next;
    return s;
}

}  // namespace

// Adds at the tail, because Draw replays the records in the order of the data.
void FlashShapeAsset::Append(ShapeRecord* record) {
    if (lastRecord_ == nullptr) records = record;
    else lastRecord_->next = record;
    lastRecord_ = record;
}

// Appends one group of styles to the shape's lists and returns the group's first entries, from
// which the record indexes count. It is called for the opening styles and again for each group
// that appears among the records. An empty group returns null.
int32_t FlashShapeAsset::ReadStyles(SwfReader& r, ShapeFillStyle** groupFills, ShapeLineStyle** groupLines) {
    bool alpha = tagCode == 32;
    ShapeFillStyle* lastFill = fills;
    while (lastFill != nullptr && lastFill->next != nullptr) lastFill = lastFill->next;
    uint32_t count = r.ReadU8();
    // A count byte of 0xFF is an escape: the real count follows in 16 bits.
    if (count == 0xFF) count = r.ReadU16();
    *groupFills = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (r.Failed()) return r.error;
        uint8_t type = r.ReadU8();
        // The size of an unknown style is not known, so nothing after it could be read correctly
        // and parsing ends.
        if (type != FILL_SOLID && type != FILL_LINEAR && type != FILL_RADIAL && type != FILL_BITMAP_REPEAT &&
            type != FILL_BITMAP_CLIP)
            return QV_ERR_MEMORY;
        auto* f = static_cast<ShapeFillStyle*>(qvCalloc(1, sizeof(ShapeFillStyle)));
        if (f == nullptr) return QV_ERR_MEMORY;
        f->type = type;
        f->shapeId = characterId;
        // Linked before its fields are read, so that the destructor frees it even if a later read
        // or allocation fails.
        if (lastFill == nullptr) fills = f;
        else lastFill->next = f;
        lastFill = f;
        if (*groupFills == nullptr) *groupFills = f;
        if (type == FILL_SOLID) {
            f->colour = rgba(r, alpha);
            uint8_t a = static_cast<uint8_t>(f->colour);
            if (alpha) {
                // With alpha, 255 is opaque, 0 is blended and marked invisible, and values between
                // are blended.
                f->fillFlags = FILL_BLEND;
                if (a == 255) f->fillFlags = FILL_OPAQUE;
                else if (a == 0) f->fillFlags |= FILL_INVISIBLE;
            } else {
                f->fillFlags = FILL_OPAQUE;
            }
        } else if (type == FILL_LINEAR || type == FILL_RADIAL) {
            if (alpha) f->fillFlags = FILL_BLEND;
            SwfMatrix m = swfIdentityMatrix;
            // The matrix is discarded, but it must be read to bring the reader to the gradient
            // entries.
            r.ReadMatrix(&m);
            // Gradients are not drawn; every entry is consumed whatever the count.
            uint32_t entries = r.ReadU8();
            for (uint32_t e = 0; e < entries && !r.Failed(); ++e) {
                r.ReadU8();
                rgba(r, alpha);
            }
            Play2D_Message("Unsupported Shape : Gradient fill type will not be displayed\n");
        } else {
            f->bitmapId = r.ReadU16();
            SwfMatrix m = swfIdentityMatrix;
            r.ReadMatrix(&m);
            SnapBitmapScale(&m);
            // The file's matrix leads from bitmap pixels to twips, twenty to a pixel, so the scale
            // and skew parts are divided by 20: a 16.16 scale of 0x140000 becomes 0x10000, or 1.0.
            // Snapping is done both before and after the division of the scale.
            m.a /= 20;
            m.d /= 20;
            SnapScale(&m);
            m.b /= 20;
            m.c /= 20;
            SnapSkew(&m);
            f->bitmapMatrix = m;
            // Looked up while the shape is being parsed, so a bitmap that is not in the dictionary
            // yet leaves the flags at zero. Tag 36 carries alpha and is therefore blended.
            if (player != nullptr && player->dictionary->Contains(f->bitmapId)) {
                FlashCharacterAsset* c = player->dictionary->Find(f->bitmapId);
                if (c != nullptr && c->characterKind == FLASH_KIND_BITMAP)
                    f->fillFlags = static_cast<FlashBitmapAsset*>(c)->tagCode == 36 ? FILL_BLEND : FILL_OPAQUE;
            }
        }
    }
    ShapeLineStyle* lastLine = lines;
    while (lastLine != nullptr && lastLine->next != nullptr) lastLine = lastLine->next;
    count = r.ReadU8();
    if (count == 0xFF) count = r.ReadU16();
    *groupLines = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (r.Failed()) return r.error;
        auto* l = static_cast<ShapeLineStyle*>(qvCalloc(1, sizeof(ShapeLineStyle)));
        if (l == nullptr) return QV_ERR_MEMORY;
        l->width = r.ReadU16();
        l->colour = rgba(r, alpha);
        if (lastLine == nullptr) lines = l;
        else lastLine->next = l;
        lastLine = l;
        if (*groupLines == nullptr) *groupLines = l;
    }
    return r.error;
}

// Reads the bounds, the first styles and then bit-packed records up to an end record, the one way
// to return 0. On failure the records read so far stay in the list, and Draw will still walk them.
int32_t FlashShapeAsset::Realize(Play2DPlayer* p, uint32_t) {
    player = p;
    assetFlags |= FLASH_ASSET_REALIZED;
    SwfReader r(Data(), dataLength);
    r.ReadRectFixed(&bounds);
    ShapeFillStyle* groupFills = nullptr;
    ShapeLineStyle* groupLines = nullptr;
    int32_t rc = ReadStyles(r, &groupFills, &groupLines);
    if (rc != 0) return rc;
    uint32_t fillBits = r.ReadBits(4), lineBits = r.ReadBits(4);
    while (!r.Failed()) {
        // The six bits are either an edge header or a set of change flags, depending on 0x20. For
        // an edge, 0x10 means straight and the low four bits give the field width less two: 0x35
        // is a straight edge with 5 + 2 = 7 bit fields.
        uint32_t bits = r.ReadBits(6);
        if (r.Failed()) break;
        if (bits == 0) return 0;
        auto* rec = static_cast<ShapeRecord*>(qvCalloc(1, sizeof(ShapeRecord)));
        if (rec == nullptr) return QV_ERR_MEMORY;
        if ((bits & 0x20) != 0) {
            uint32_t n = (bits & 0x0F) + 2;
            if ((bits & 0x10) != 0) {
                rec->type = 3;
                // One bit says that both deltas follow. Otherwise a second bit picks a vertical
                // edge (0x01) or a horizontal one (0x02), and the missing delta stays zero.
                if (r.ReadBits(1) != 0) rec->flags = 0x03;
                else rec->flags = r.ReadBits(1) != 0 ? 0x01 : 0x02;
                if ((rec->flags & 0x02) != 0) rec->v[0] = play2d_Twips(r.ReadSignedBits(n));
                if ((rec->flags & 0x01) != 0) rec->v[1] = play2d_Twips(r.ReadSignedBits(n));
            } else {
                rec->type = 4;
                // The order is control x, control y, anchor x, anchor y, with the anchor relative
                // to the control point.
                for (int32_t& v : rec->v) v = play2d_Twips(r.ReadSignedBits(n));
            }
            Append(rec);
            continue;
        }
        // Not an edge, so this node is not needed. One change may produce up to three records,
        // each allocated below when its flag is set.
        qvFree(rec);
        if ((bits & 0x01) != 0) {
            auto* m = static_cast<ShapeRecord*>(qvCalloc(1, sizeof(ShapeRecord)));
            if (m == nullptr) return QV_ERR_MEMORY;
            uint32_t moveBits = r.ReadBits(5);
            m->v[0] = play2d_Twips(r.ReadSignedBits(moveBits));
            m->v[1] = play2d_Twips(r.ReadSignedBits(moveBits));
            // The type stays 0 from qvCalloc, which Draw takes as a move.
            Append(m);
        }
        if ((bits & 0x06) != 0) {
            auto* f = static_cast<ShapeRecord*>(qvCalloc(1, sizeof(ShapeRecord)));
            if (f == nullptr) return QV_ERR_MEMORY;
            f->type = 1;
            if ((bits & 0x02) != 0) {
                f->flags |= 0x01;
                // Resolved to a pointer now, as the index has meaning just within the current
                // group. Index 0 gives null with the flag set, which clears the fill; without the
                // flag Draw keeps the previous one.
                f->fill0 = nth(groupFills, r.ReadBits(fillBits));
            }
            if ((bits & 0x04) != 0) {
                f->flags |= 0x02;
                f->fill1 = nth(groupFills, r.ReadBits(fillBits));
            }
            Append(f);
        }
        if ((bits & 0x08) != 0) {
            auto* l = static_cast<ShapeRecord*>(qvCalloc(1, sizeof(ShapeRecord)));
            if (l == nullptr) return QV_ERR_MEMORY;
            l->type = 2;
            l->line = nth(groupLines, r.ReadBits(lineBits));
            Append(l);
        }
        if ((bits & 0x10) != 0) {
            // Comes last because the indexes above were written against the old groups and the old
            // bit widths. Records already made keep valid pointers, since the lists only grow.
            rc = ReadStyles(r, &groupFills, &groupLines);
            if (rc != 0) return rc;
            fillBits = r.ReadBits(4);
            lineBits = r.ReadBits(4);
        }
    }
    // The data ran out before an end record, which counts as an error even if the reader gives no
    // code.
    return r.error != 0 ? r.error : PLAY2D_ERR_TRUNCATED;
}

namespace {

// Number of straight pieces for a curve, from the horizontal plus vertical distance between its
// ends in 16.16. Up to 11.0 it gives 0 or 1, and Draw uses a single line for both; beyond that it
// is a sixth of the distance, rounded, less one. A distance of 30.0 gives 5 - 1 = 4.
int32_t curve_steps(SwfPoint p0, SwfPoint p2) {
    int64_t dx = p2.x - p0.x, dy = p2.y - p0.y;
    int64_t d = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
    if (d <= 5 * 65536) return 0;
    if (d <= 11 * 65536) return 1;
    int64_t n = ((d / 6) + 0x8000) >> 16;
    n -= 1;
    return n > 4096 ? 4096 : static_cast<int32_t>(n);
}

// The pen of a shape's records: kept in 64 bits, as its steps may add up beyond the 16.16
// range before they come back; held far inside the 64-bit range.
struct Pen {
    int64_t x, y;
};

// Steps come from 32-bit values, so a sum that starts within 2^48 cannot overflow 64 bits before
// it is held back.
int64_t pen_add(int64_t v, int64_t step) {
    constexpr int64_t kLimit = int64_t{1} << 48;
    v += step;
    return v < -kLimit ? -kLimit : v > kLimit ? kLimit : v;
}

// A pen position under the matrix; a position beyond the 16.16 range is held at its edge.
SwfPoint transform_pen(const SwfMatrix* m, Pen pen) {
    // The limit applies to the copy handed to the matrix and not to the pen, so a path that leaves
    // the range and returns is exact again once it is back.
    auto fit = [](int64_t v) {
        return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    SwfPoint p{fit(pen.x), fit(pen.y)};
    SwfPoint out;
    TransformPoint(&out, m, &p);
    return out;
}

}  // namespace

// Replays the records for one object and passes flattened edges to the display list. Pen and fills
// are locals and the shape is not changed, so several objects can draw the same shape under
// different matrices. The walk ends after a record in which an edge failed.
int32_t FlashShapeAsset::Draw(FlashDisplayList* list, FlashDisplayListObj* object, int32_t order) {
    const SwfMatrix* m = object->worldMatrix;
    ShapeFillStyle* fill0 = nullptr;
    ShapeFillStyle* fill1 = nullptr;
    Pen cur{0, 0};
    int32_t rc = 0;
    auto edge = [&](SwfPoint a, SwfPoint b) {
        if (fill0 == nullptr && fill1 == nullptr) return;  // line-only edges are not drawn
        int32_t e = list->AddEdge(object, order, a, b, fill0, fill1);
        // Stored just on failure, so a later edge of the same curve that succeeds does not hide
        // the error.
        if (e != 0) rc = e;
    };
    for (ShapeRecord* r = records; r != nullptr && rc == 0; r = r->next) {
        switch (r->type) {
        // A move sets the pen from its own values instead of adding to the old position.
        case 0: cur = Pen{int64_t{r->v[0]} + 65, int64_t{r->v[1]} + 65}; break;
        case 1:
            if ((r->flags & 0x01) != 0) fill0 = r->fill0;
            if ((r->flags & 0x02) != 0) fill1 = r->fill1;
            break;
        case 2: break;
        case 3: {
            Pen end{pen_add(cur.x, (r->flags & 0x02) != 0 ? r->v[0] : 0),
                    pen_add(cur.y, (r->flags & 0x01) != 0 ? r->v[1] : 0)};
            // The pen stays untransformed and each end is transformed on its own. Consecutive
            // edges therefore meet in exactly the same point, and rounding does not build up along
            // the path.
            edge(transform_pen(m, cur), transform_pen(m, end));
            cur = end;
            break;
        }
        case 4: {
            Pen control{pen_add(cur.x, int64_t{r->v[0]} + 65), pen_add(cur.y, int64_t{r->v[1]} + 65)};
            Pen anchor{pen_add(control.x, int64_t{r->v[2]} + 65), pen_add(control.y, int64_t{r->v[3]} + 65)};
            SwfPoint p0 = transform_pen(m, cur), p1 = transform_pen(m, control), p2 = transform_pen(m, anchor);
            // Measured after the matrix, so an enlarged object gets more pieces.
            int32_t n = curve_steps(p0, p2);
            SwfPoint prev = p0;
            if (n > 1) {
                int32_t t = 0x10000 / n;
                for (int32_t i = 1; i < n; ++i) {
                    int64_t s = static_cast<int64_t>(t) * i, u = 0x10000 - s;
                    // Quadratic weights in 16.16. Halfway, s = 0x8000 gives 0x4000, 0x8000 and
                    // 0x4000, which add up to 0x10000. With n = 4 the loop makes the three inner
                    // points and the line below adds the fourth piece.
                    int64_t w0 = (u * u) >> 16, w1 = (2 * u * s) >> 16, w2 = (s * s) >> 16;
                    SwfPoint q{static_cast<int32_t>((w0 * p0.x + w1 * p1.x + w2 * p2.x) >> 16),
                               static_cast<int32_t>((w0 * p0.y + w1 * p1.y + w2 * p2.y) >> 16)};
                    edge(prev, q);
                    prev = q;
                }
            }
            // Ends at the transformed anchor itself, so the truncated step t cannot leave a gap
            // before the next edge.
            edge(prev, p2);
            cur = anchor;
            break;
        }
        default: break;
        }
    }
    return rc;
}

// ---- movie clips -----------------------------------------------------------------------------------------

FlashMovieAsset::FlashMovieAsset(uint16_t id, SwfDataHolder* h, uint32_t offset, uint32_t length, uint16_t frames)
    : FlashCharacterAsset(id, FLASH_KIND_MOVIE, h, offset, length), frameCount(frames) {}

// Frees the entries but not their names, which the cache merely points at.
FlashMovieAsset::~FlashMovieAsset() {
    for (LabelCacheEntry* e = labelCache; e != nullptr;) {
        LabelCacheEntry* n = e->next;
        qvFree(e);
        e = n;
    }
}

// Keeps the name pointer without copying the text, so the string must live as long as the entry.
// Frames up to maxFrameSeen are ignored, and the same name on the same frame is stored once. If
// memory runs out, the label is simply not cached.
void FlashMovieAsset::AddLabel(const char* name, int32_t frame, uint32_t offset) {
    if (frame <= maxFrameSeen) return;
    for (LabelCacheEntry* e = labelCache; e != nullptr; e = e->next)
        if (e->frame == frame && std::strcmp(e->name, name) == 0) return;
    auto* e = static_cast<LabelCacheEntry*>(qvMalloc(sizeof(LabelCacheEntry)));
    if (e == nullptr) return;
    *e = LabelCacheEntry{name, frame, offset, labelCache};
    // New entries go to the front, so of two equal names on different frames FindLabel returns the
    // one added last.
    labelCache = e;
}

namespace {

bool same_letters(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20)) return false;
    // True only if both strings ended together: "go" against "gone" compares the terminator with
    // 'n' and fails.
    return *a == *b;
}

}  // namespace

// Knows just the labels cached so far, so null does not prove that the clip has no such label.
const LabelCacheEntry* FlashMovieAsset::FindLabel(const char* name, bool exact) const {
    for (const LabelCacheEntry* e = labelCache; e != nullptr; e = e->next)
        if (exact ? std::strcmp(e->name, name) == 0 : same_letters(e->name, name)) return e;
    return nullptr;
}

// ---- dictionary ----------------------------------------------------------------------------------------

FlashDictionary::FlashDictionary(Play2DPlayer* p) : player_(p) {
    low_ = static_cast<FlashCharacterAsset**>(qvCalloc(500, sizeof(FlashCharacterAsset*)));
    // Without a table the capacity is 0, so Slot treats the ids as absent instead of reading
    // through null.
    lowCapacity_ = low_ != nullptr ? 500 : 0;
}

FlashDictionary::~FlashDictionary() { ClearAndFreeTables(); }

void FlashDictionary::ClearAndFreeTables() {
    // The characters are let go while the tables still exist, because the deletion of one can call
    // Remove for another.
    Clear();
    qvFree(low_);
    qvFree(high_);
    low_ = high_ = nullptr;
    lowCapacity_ = highCapacity_ = 0;
}

// Small ids index the low table directly. Large ones count down from the top, so 0xFFFE has index
// 1 in the high table. It never grows a table; an id beyond the capacity has no slot.
FlashCharacterAsset** FlashDictionary::Slot(uint16_t id) const {
    if (id < lowCapacity_) return &low_[id];
    if (id == 0xFFFF) return nullptr;
    uint32_t index = 0xFFFFu - id;
    return index < highCapacity_ ? &high_[index] : nullptr;
}

namespace {

// Allocates zeroed slots and copies the old ones over. On failure the old table and its capacity
// stay as they were, so Add must test the capacity again.
bool grow(FlashCharacterAsset*** table, uint16_t* capacity, uint32_t wanted) {
    auto* t = static_cast<FlashCharacterAsset**>(qvCalloc(wanted, sizeof(FlashCharacterAsset*)));
    if (t == nullptr) return false;
    if (*table != nullptr) std::memcpy(t, *table, sizeof(FlashCharacterAsset*) * *capacity);
    qvFree(*table);
    *table = t;
    *capacity = static_cast<uint16_t>(wanted);
    return true;
}

}  // namespace

void FlashDictionary::Add(FlashCharacterAsset* c) {
    uint16_t id = c->characterId;
    if (id < 5000) {
        // Grows to the next multiple of 100 above the id: 500 gives 600, and 4998 gives 5000.
        if (id >= lowCapacity_ && id + 1 < 5000) grow(&low_, &lowCapacity_, (id + 100u) / 100u * 100u);
        if (id < lowCapacity_) low_[id] = c;
    } else if (id >= 60536 && id != 0xFFFF) {  // 0xFFFF names no character
        uint32_t index = 0xFFFFu - id;
        if (index >= highCapacity_) grow(&high_, &highCapacity_, (index + 100u) / 100u * 100u);
        if (index < highCapacity_) high_[index] = c;
    }
}

// The pointer test keeps a character from emptying a slot that another with the same id has taken
// over.
void FlashDictionary::Remove(FlashCharacterAsset* c) {
    FlashCharacterAsset** s = Slot(c->characterId);
    if (s != nullptr && *s == c) *s = nullptr;
}

FlashCharacterAsset* FlashDictionary::Find(uint16_t id) {
    FlashCharacterAsset** s = Slot(id);
    if (s == nullptr || *s == nullptr) return nullptr;
    FlashCharacterAsset* c = *s;
    // Parsing waits until the first lookup, and its result is not passed on: a character that
    // failed to parse is still returned. As the flag is set before parsing, a shape that names its
    // own id as a bitmap does not start over.
    if ((c->assetFlags & FLASH_ASSET_REALIZED) == 0) c->Realize(player_, c->dataLength);
    return c;
}

// Does not realize the character, so the test costs no parsing.
bool FlashDictionary::Contains(uint16_t id) const {
    FlashCharacterAsset** s = Slot(id);
    return s != nullptr && *s != nullptr;
}

void FlashDictionary::Clear() {
    auto clear = [&](FlashCharacterAsset** table, uint16_t capacity) {
        for (uint32_t i = 0; i < capacity; ++i) {
            FlashCharacterAsset* c = table[i];
            if (c == nullptr) continue;
            // Emptied before the delete. Deleting a shape copy may delete its bitmap copy, which
            // then removes itself from its own slot; the loop reads each slot afresh and finds
            // null there.
            table[i] = nullptr;
            c->Unrealize(player_);
            if (c->useCount == 0) delete c;
            else c->assetFlags |= FLASH_ASSET_ORPHANED;
        }
    };
    if (low_ != nullptr) clear(low_, lowCapacity_);
    if (high_ != nullptr) clear(high_, highCapacity_);
    // Run-time ids start again from the top of the high table, whose slots are empty now.
    player_->nextDynamicId = 0xFFFE;
}
