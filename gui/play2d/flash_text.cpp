// Fonts and static texts: a font keeps its glyph-to-code table; a text is turned back into
// a string through it, with its box, colour and line layout. The per-object text properties
// give a placed text its own copy before they change it.
#include <cstdint>
#include <cstring>

#include "gui/play2d/flash.h"
#include "gui/port/port.h"
#include "gui/ugl/module/math/uglFixed.h"

namespace {

// A text's image is drawn as 16-bit RGBA4444 texels: bitmap format 16.
constexpr uint8_t kTextBitmapFormat = 16;

// The result belongs to the caller, who gives it back with qvFree. A length of zero yields an
// empty string rather than null, so null means that the allocation failed.
char* copy_name(const uint8_t* bytes, uint32_t n) {
    auto* s = static_cast<char*>(qvMalloc(n + 1u));
    if (s == nullptr) return nullptr;
    if (n > 0) std::memcpy(s, bytes, n);
    s[n] = '\0';
    return s;
}

// Rounds a 16.16 value to whole pixels, halves upwards: 0x18000 (1.5) becomes 0x20000. The sum is
// taken in 64 bits, because adding 0x8000 near the top of the range would overflow an int32_t.
int32_t round_pixels(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) + 0x8000) & ~0xFFFFll); }
// Product of two 16.16 numbers. The shift applies to the full 64-bit product, so 3.0 by 0.5 is
// 0x30000 * 0x8000 >> 16 = 0x18000, which is 1.5.
int32_t scale(int32_t v, int32_t s) { return static_cast<int32_t>(static_cast<int64_t>(v) * s >> 16); }

// Where a side of the defined extent from `low` to `high` ends when it starts at `from`, in
// 64 bits and held to the 16.16 range (a box of a tag may span all of it).
int32_t extent_end(int32_t from, int32_t low, int32_t high) {
    // The int64_t start makes the whole sum 64-bit. A box from INT32_MIN to INT32_MAX has an
    // extent that 32 bits cannot hold.
    int64_t v = int64_t{from} + high - low;
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

}  // namespace

// ---- fonts ---------------------------------------------------------------------------------------------

FlashFontAsset::FlashFontAsset(uint16_t id, SwfDataHolder* h, uint32_t offset, uint32_t length, uint8_t tag)
    : FlashCharacterAsset(id, FLASH_KIND_FONT, h, offset, length), tagCode(tag) {}

// The font owns its name and both tables. Texts keep only the font's id and look it up again when
// they draw.
FlashFontAsset::~FlashFontAsset() {
    qvFree(name);
    qvFree(glyphOffsets);
    qvFree(codeTable);
}

// Keeps glyphCount equal to the number of entries in codeTable, since a text checks a glyph index
// against glyphCount alone before it reads the table. An empty font leaves codeTable null, and a
// failed allocation puts the count back to 0 for the same reason.
int32_t FlashFontAsset::ReadCodes(SwfReader& r, uint32_t count, bool wide) {
    glyphCount = static_cast<uint16_t>(count);
    if (count == 0) return r.error;
    codeTable = static_cast<uint16_t*>(qvCalloc(count, sizeof(uint16_t)));
    if (codeTable == nullptr) {
        glyphCount = 0;
        return QV_ERR_MEMORY;
    }
    // Byte codes are widened to 16 bits here, so users of the table need not know which form the
    // tag had.
    for (uint32_t i = 0; i < count; ++i) codeTable[i] = wide ? r.ReadU16() : r.ReadU8();
    return r.error;
}

// Reads the form of tag 13: name, flags, then codes up to the end of the tag. No glyph count is
// stored, so it comes from the bytes that are left.
int32_t FlashFontAsset::ReadInfo(SwfReader& r) {
    nameLength = r.ReadU8();
    // copy_name reads straight from the cursor, past the reader's own checks, so the length must
    // be compared with the remaining bytes first.
    if (r.Remaining() < nameLength) return SWF_ERR_TRUNCATED;
    name = copy_name(r.cursor, nameLength);
    if (name == nullptr) return QV_ERR_MEMORY;
    r.Skip(nameLength);
    uint8_t f = r.ReadU8();
    if (r.Failed()) return r.error;
    // Each pair is a bit of this tag's flags byte and the bit that ReadFont2 finds for the same
    // property in its own byte. Later code can then test one layout for both tags. For example
    // 0x05 becomes 0x02 | 0x04 = 0x06, and 0x04 means 16-bit codes.
    static const uint8_t kMap[][2] = {{0x20, 0x20}, {0x10, 0x40}, {0x08, 0x10}, {0x04, 0x02}, {0x02, 0x01}, {0x01, 0x04}};
    for (const auto& m : kMap)
        if ((f & m[0]) != 0) fontFlags |= m[1];
    bool wide = (fontFlags & 0x04) != 0;
    uint32_t rest = static_cast<uint32_t>(r.Remaining());
    // With 16-bit codes 20 remaining bytes make 10 glyphs; an odd last byte is left unread.
    return ReadCodes(r, wide ? rest / 2 : rest, wide);
}

// Reads the form of tag 48, whose flags already use the layout kept in fontFlags and whose glyph
// count is stored. Realize must have set player before this runs, as the player's header flags
// decide whether an offset table is present.
int32_t FlashFontAsset::ReadFont2(SwfReader& r) {
    fontFlags = r.ReadU8();
    language = r.ReadU8();
    nameLength = r.ReadU8();
    if (r.Failed() || r.Remaining() < nameLength) return SWF_ERR_TRUNCATED;
    name = copy_name(r.cursor, nameLength);
    if (name == nullptr) return QV_ERR_MEMORY;
    r.Skip(nameLength);
    uint32_t count = r.ReadU16();
    if (r.Failed()) return r.error;
    bool wideOffsets = (fontFlags & 0x08) != 0;
    // With header bit 0x01 set there is no offset table, and the codes follow the glyph count
    // directly.
    if ((player->headerFlags & 0x01) == 0) {
        // The offsets count from the start of the offset table; the glyph shapes between the
        // table and the codes are not read.
        size_t tableStart = r.Position();
        size_t entryBytes = wideOffsets ? 4 : 2;
        // The table has one entry more than there are glyphs; the extra one locates the codes.
        // Dividing the remaining bytes tests the size without multiplying the count.
        if (r.Remaining() / entryBytes < count + 1u) return SWF_ERR_TRUNCATED;
        if (count > 0) {
            glyphOffsets = static_cast<int32_t*>(qvCalloc(count, sizeof(int32_t)));
            if (glyphOffsets == nullptr) return QV_ERR_MEMORY;
        }
        for (uint32_t i = 0; i < count; ++i)
            glyphOffsets[i] = static_cast<int32_t>(wideOffsets ? r.ReadU32() : r.ReadU16());
        // The last entry, read with the same width as the others, is the offset of the code table.
        // For 10 glyphs with 2-byte entries it must be at least 22, the size of the table itself.
        uint32_t at = wideOffsets ? r.ReadU32() : r.ReadU16();
        codeTableOffset = static_cast<int32_t>(at);
        // An offset back into the table itself or past the tag names no code table.
        if (at < (count + 1u) * entryBytes || at > r.Remaining() + (r.Position() - tableStart))
            return SWF_ERR_TRUNCATED;
        // The offset is relative to the table while Seek takes a position in the tag, hence the
        // sum.
        r.Seek(tableStart + at);
    }
    bool wide = (fontFlags & 0x04) != 0;
    // Tested before ReadCodes allocates, so a count that the tag cannot back costs no memory.
    if (r.Remaining() < (wide ? 2u : 1u) * count) return SWF_ERR_TRUNCATED;
    return ReadCodes(r, count, wide);
}

// The tag code picks the reader. The encoding is then derived from fontFlags, which both readers
// leave in the same layout; with none of the bits 0x20, 0x40 and 0x04 set it stays as it was.
int32_t FlashFontAsset::Realize(Play2DPlayer* p, uint32_t) {
    player = p;
    assetFlags |= FLASH_ASSET_REALIZED;
    SwfReader r(Data(), dataLength);
    int32_t rc;
    if (tagCode == 13) rc = ReadInfo(r);
    else if (tagCode == 48) rc = ReadFont2(r);
    else return PLAY2D_ERR_GENERIC;
    // Bit 0x20 is tested first and so wins over 0x40. Within it the code width chooses between
    // 1000, whose texts hold two bytes per code, and 1001.
    if ((fontFlags & 0x20) != 0) encoding = (fontFlags & 0x04) != 0 ? 1000 : 1001;
    else if ((fontFlags & 0x44) != 0) encoding = 17;
    return rc;
}

// ---- texts ---------------------------------------------------------------------------------------------

FlashTextAsset::FlashTextAsset(uint16_t id, SwfDataHolder* h, uint32_t offset, uint32_t length, uint8_t tag)
    : FlashBitmapAsset(id, FLASH_KIND_TEXT, h, offset, length, tag) {
    // Two fills are prepared once and reused by Draw: imageFill shows the rendered image,
    // pendingFill stands in while the image is still to come.
    format = 5;
    imageFill.type = FILL_BITMAP_CLIP;
    imageFill.fillFlags = FILL_BLEND;
    imageFill.shapeId = id;
    imageFill.bitmapId = id;
    imageFill.bitmapMatrix = SwfMatrix{0x10000, 0, 0, 0x10000, 0, 0};
    pendingFill.type = FILL_SOLID;
    pendingFill.shapeId = id;
}

FlashTextAsset::~FlashTextAsset() {
    DropImage();
    FreeMatrixSlot(&textMatrix);
    qvFree(fontName);
    qvFree(paramBlock);
    FreeText();
}

// Pointer, length and capacity are cleared together, so that the next AppendChar starts with a
// fresh buffer.
void FlashTextAsset::FreeText() {
    qvFree(text);
    text = nullptr;
    textLength = textCapacity = 0;
}

// Adds one character code in the text's encoding and keeps the string terminated after every call.
// textLength counts bytes and leaves out the terminator.
int32_t FlashTextAsset::AppendChar(uint16_t code) {
    // Three bytes cover a two-byte code and one zero. Encoding 1000 needs four, and gets them: it
    // adds two bytes at a time to a buffer grown by 32, so the free space is even and at least 3
    // means at least 4.
    if (static_cast<uint32_t>(textCapacity - textLength) < 3u) {
        uint32_t grown = textLength + 32u;
        // textCapacity has 16 bits, so a larger buffer could not be recorded.
        if (grown > 0xFFFFu) return QV_ERR_MEMORY;
        auto* t = static_cast<uint8_t*>(qvMalloc(grown));
        if (t == nullptr) return QV_ERR_MEMORY;
        if (text != nullptr) std::memcpy(t, text, textLength);
        qvFree(text);
        text = t;
        textCapacity = static_cast<uint16_t>(grown);
    }
    // Encoding 1000 stores the low byte first: code 0x0041 becomes 41 00.
    if (encoding == 1000) {
        text[textLength++] = static_cast<uint8_t>(code);
        text[textLength++] = static_cast<uint8_t>(code >> 8);
        text[textLength] = text[textLength + 1u] = 0;  // ended by two zero bytes
        return 0;
    }
    // Encoding 17 stores the high byte first, and only for codes from 256 up: 0x8140 becomes 81
    // 40, while 0x41 stays one byte. Other encodings keep just the low byte.
    if (encoding == 17 && code >= 256) text[textLength++] = static_cast<uint8_t>(code >> 8);
    text[textLength++] = static_cast<uint8_t>(code);
    text[textLength] = 0;
    return 0;
}

// Derives the image's size in pixels from bounds, so it has to run after each change of them.
// Sides are rounded to the nearest pixel and rows padded to a multiple of 4: a width of 101 gets 3
// padding columns, a stored width of 104 and rows of 208 bytes.
void FlashTextAsset::SizeImage() {
    imageWidth = static_cast<uint16_t>((static_cast<int64_t>(bounds.xmax) - bounds.xmin + 0x8000) >> 16);
    imageHeight = static_cast<uint16_t>((static_cast<int64_t>(bounds.ymax) - bounds.ymin + 0x8000) >> 16);
    padColumns = static_cast<uint16_t>((imageWidth & 3) != 0 ? 4 - (imageWidth & 3) : 0);
    storedWidth = static_cast<uint16_t>(imageWidth + padColumns);
    storedHeight = imageHeight;
    rowBytes = storedWidth * 2u;
}

// Works from the defined box and font height, not the current ones, so repeated calls do not
// multiply up. Before the text is realized only the factors are kept; Realize applies them at its
// end.
void FlashTextAsset::SetScale(int32_t sx, int32_t sy) {
    scaleX = sx;
    scaleY = sy;
    if ((assetFlags & FLASH_ASSET_REALIZED) == 0) return;
    bounds = {definedBounds.xmin, definedBounds.ymin, scale(definedBounds.xmax, sx), scale(definedBounds.ymax, sy)};
    fontHeight = static_cast<uint16_t>(scale(definedFontHeight, sy));
    SizeImage();
}

// Walks the text records and rebuilds from glyph indices the string, colour, font height, line gap
// and measured box. Everything gathered by an earlier run that would add up, the matrix slot and
// the string, is given back first.
int32_t FlashTextAsset::Realize(Play2DPlayer* p, uint32_t) {
    player = p;
    assetFlags |= FLASH_ASSET_REALIZED;
    SwfReader r(Data(), dataLength);
    if ((player->headerFlags & 0x04) != 0) optionByte = r.ReadU8();
    SwfRect tagBounds{};
    r.ReadRectFixed(&tagBounds);
    SwfMatrix m = swfIdentityMatrix;
    r.ReadMatrix(&m);
    FreeMatrixSlot(&textMatrix);
    // A slot is taken only for a matrix that differs from the identity.
    if (!MatrixEquals(&m, &swfIdentityMatrix) && SetMatrixSlot(&m, &textMatrix) != 0) return QV_ERR_MEMORY;
    uint32_t glyphBits = r.ReadU8(), advanceBits = r.ReadU8();
    FreeText();
    if (r.Failed()) return r.error;

    FlashFontAsset* font = nullptr;
    bool firstRecord = true, gapMeasured = false;
    int32_t firstY = 0, textHeight = 0, boxHeight = 0, gap = 0;
    int64_t lineWidth = 0, widest = 0;
    // Each turn reads one record, and a flags byte of zero ends the list. The fields must be read
    // in this order, even those not kept, or the reader falls out of step with the tag.
    for (;;) {
        uint8_t flags = r.ReadU8();
        if (r.Failed()) return r.error;
        if (flags == 0) break;
        if ((flags & 0x08) != 0) {
            uint16_t id = r.ReadU16();
            // The first font id settles the font for the whole text; ids in later records are read
            // only to move on. A record that comes before any font is an error, so font is valid
            // wherever glyphs are decoded.
            if (font == nullptr) {
                FlashCharacterAsset* c = player->dictionary->Find(id);
                if (c == nullptr || c->characterKind != FLASH_KIND_FONT) return PLAY2D_ERR_HEADER;
                font = static_cast<FlashFontAsset*>(c);
                fontId = id;
                // Settled before the first AppendChar, so the whole string is written in one
                // encoding. A value other than 3 is kept over the font's.
                if (encoding == 3) encoding = font->encoding;
            }
        } else if (font == nullptr) {
            return PLAY2D_ERR_HEADER;
        }
        // The tag gives red, green, blue, while the member holds alpha at index 0. Only tag 33
        // carries alpha; other texts are opaque.
        if ((flags & 0x04) != 0) {
            colour[1] = r.ReadU8();
            colour[2] = r.ReadU8();
            colour[3] = r.ReadU8();
            colour[0] = tagCode == 33 ? r.ReadU8() : 255;
        }
        // The horizontal offset is not kept, since line layout is done again when the image is
        // rendered.
        if ((flags & 0x01) != 0) (void)r.ReadS16();
        bool hasY = (flags & 0x02) != 0;
        int32_t y = hasY ? play2d_Twips(r.ReadS16()) : 0;
        if ((flags & 0x08) != 0) {
            textHeight = play2d_Twips(r.ReadU16());
            fontHeight = static_cast<uint16_t>(round_pixels(textHeight) >> 16);
        }
        if (firstRecord) {
            firstY = y;
        } else if (hasY) {
            // The gap is taken once, from the first later record that has a y. With a first y of
            // 20, a second of 50 and a height of 24 pixels it is 50 - 20 - 24 = 6.
            if (!gapMeasured) {
                gap = y - firstY - textHeight;
                gapMeasured = true;
            }
            if (y != 0 && y != firstY) {
                // Code 10 is the line feed that parts the lines in the rebuilt string; the running
                // width starts over with it.
                int32_t rc = AppendChar(10);
                if (rc != 0) return rc;
                lineWidth = 0;
            }
        }
        // Height from the top of the first line to the end of the latest: in the same example 50 +
        // 24 - 20 = 54 pixels.
        if (firstRecord) boxHeight = textHeight;
        else if (hasY) boxHeight = y + textHeight - firstY;
        firstRecord = false;
        uint32_t count = r.ReadU8();
        for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
            uint32_t index = r.ReadBits(glyphBits);
            int32_t advance = r.ReadSignedBits(advanceBits);
            // An index outside the font's table gives code 0 instead of a read past the table.
            int32_t rc = AppendChar(index < font->glyphCount ? font->codeTable[index] : 0);
            if (rc != 0) return rc;
            lineWidth += play2d_Twips(advance);
            // The maximum is taken after each glyph, so a negative advance later in the line
            // cannot shrink the box.
            if (lineWidth > widest) widest = lineWidth;
        }
        // Glyph entries are packed in bits, and the next record starts on a whole byte.
        r.Align();
        if (r.Failed()) return r.error;
    }
    if (gapMeasured) lineSpacing = gap;
    // Saved before any scaling, because SetScale computes fontHeight from this value.
    definedFontHeight = fontHeight;
    // Unless bit 0x80 of the option byte keeps the tag's own rectangle, the box is the measured
    // one, with its corner at the origin.
    if ((optionByte & 0x80) == 0) {
        // The sum of advances is 64-bit and can exceed 16.16. The cap is the largest whole pixel
        // value, so rounding it does not run over.
        int64_t w = widest > 0x7FFF0000 ? 0x7FFF0000 : widest;
        tagBounds = {0, 0, round_pixels(static_cast<int32_t>(w)), round_pixels(boxHeight)};
    }
    bounds = definedBounds = tagBounds;
    SizeImage();
    fontStyle = static_cast<uint16_t>(font != nullptr ? font->fontFlags & 0x03 : 0);
    // Applies factors that were set before the text was realized.
    if (scaleX != 0x10000 || scaleY != 0x10000) SetScale(scaleX, scaleY);
    return 0;
}

// To be called after a property has changed. The request is cancelled before ReleasePixels, since
// that resets decoded, the only sign that a request is open. The next draw then renders anew.
void FlashTextAsset::Changed() {
    if (decoded == 2) Play2D_CancelTextRequest(characterId);
    ReleasePixels();
    if (player != nullptr && player->displayList != nullptr) player->displayList->MarkInvalid();
}

// DropImage goes first, so the base class finds no surface left to release. State 0 means no
// image; 1 is an image at hand, 2 a request still open, 3 a failed one.
void FlashTextAsset::ReleasePixels() {
    DropImage();
    FlashBitmapAsset::ReleasePixels();
    decoded = 0;
}

// A text's own image comes from the image buffers, not the arena's blocks.
void FlashTextAsset::DropImage() {
    // A surface that is not owned is only forgotten, not freed.
    if (owned != 0 && surface != nullptr) qvImageBuffer_free(const_cast<uint16_t*>(surface));
    surface = nullptr;
    owned = 0;
}

// Renders on demand. A pending or failed text has no pixels to give, so both states answer null.
const uint16_t* FlashTextAsset::GetSurface() {
    if (decoded == 2 || decoded == 3) return nullptr;
    if (decoded == 0 && EnsureTextImage() != 0) return nullptr;
    return surface;
}

// Returns 0 when drawing can go on, which includes a pending image, so callers must look at
// decoded to tell the two apart. A failure in state 3 is not tried again until ReleasePixels
// resets it; a missing font leaves the state at 0 and is looked up at each call.
int32_t FlashTextAsset::EnsureTextImage() {
    if (decoded == 1 || decoded == 2) return 0;
    if (decoded == 3) return PLAY2D_ERR_GENERIC;
    FlashCharacterAsset* f = player != nullptr ? player->dictionary->Find(fontId) : nullptr;
    if (f == nullptr || f->characterKind != FLASH_KIND_FONT) return PLAY2D_ERR_NO_FONT;
    auto* font = static_cast<FlashFontAsset*>(f);
    Play2DTextRequest q{};
    q.width = imageWidth;
    q.height = imageHeight;
    q.bufferWidth = storedWidth;
    q.bufferHeight = storedHeight;
    // The request points at this asset's text, font name and parameter block; no copies are made
    // here.
    q.text = text;
    q.textLength = textLength;
    // The members are stored alpha first, the request wants alpha last.
    const uint8_t rgba[4] = {colour[1], colour[2], colour[3], colour[0]};
    const uint8_t second[4] = {secondColour[1], secondColour[2], secondColour[3], secondColour[0]};
    std::memcpy(q.colour, rgba, 4);
    std::memcpy(q.secondColour, second, 4);
    q.encoding = encoding;
    q.paramB = paramB;
    // A name set on this text wins over the name from the font tag.
    q.fontName = fontName != nullptr ? fontName : font->name;
    q.fontHeight = fontHeight;
    q.fontFlags = static_cast<uint8_t>(font->fontFlags & 0x03);
    q.hAlign = hAlign;
    q.vAlign = vAlign;
    // From 16.16 to whole pixels, the reverse of the shift in SetLineSpacing.
    q.lineSpacing = lineSpacing >> 16;
    // Bit 0x08 is tested first, so with it set the bit that SetLayoutFlag controls has no effect
    // on the mode.
    q.layoutMode = static_cast<uint8_t>((layoutFlags & 0x08) != 0 ? 2 : (layoutFlags & 0x04) != 0 ? 1 : 0);
    q.paramC = paramC;
    q.paramD = paramD;
    q.paramE = paramE;
    q.paramF = paramF;
    q.fontStyle = fontStyle;
    q.paramBlock = paramBlock;
    q.characterId = characterId;
    q.player = player;
    q.slot = player->textImageSlot;
    q.serial = ++requestSerial;
    q.paramA = paramA;
    Play2DTextImage image{};
    int32_t rc = Play2D_RenderText(&q, &image);
    if (rc == 0) {
        DropImage();
        surface = image.pixels;
        owned = 1;
        decodedFormat = kTextBitmapFormat;  // the composition's RGBA4444 (format 13)
        decoded = 1;
        // The renderer's writes may still sit in the cache. The size uses storedWidth, as the
        // padding columns belong to the buffer.
        PORT_FlushCache(image.pixels, static_cast<size_t>(storedWidth) * storedHeight * 2);
    } else if (rc == PLAY2D_TEXT_LATER) {
        // A postponed image is not an error: Draw fills the box with the player's default colour
        // until SetImage brings the pixels.
        decoded = 2;
        rc = 0;
    } else {
        decoded = 3;
    }
    return rc;
}

// Takes an image from outside and makes it the current one. Null pixels put the state back to 0,
// so the next draw asks again; an image of a wrong format is refused and nothing changes.
int32_t FlashTextAsset::SetImage(uint8_t imageFormat, uint16_t* pixels, bool ownedPixels) {
    if (pixels == nullptr) {
        decoded = 0;
        return QV_ERR_ARGUMENT;
    }
    // The rectangle is drawn from 16-bit texels of the stored size; an image of another
    // format would be read past its end or as the wrong pixels.
    if (imageFormat != kTextBitmapFormat) return static_cast<int32_t>(0x80f00003u);
    // The old image has to go while owned still describes it.
    DropImage();
    surface = pixels;
    owned = ownedPixels ? 1 : 0;
    decodedFormat = imageFormat;
    decoded = 1;
    if (player != nullptr && player->displayList != nullptr) player->displayList->MarkInvalid();
    return 0;
}

// Bounds of the text in the space of world. The box uses the defined extents, without the render
// scale, and so matches the corners that Draw sends out.
SwfRect FlashTextAsset::DrawnArea(const SwfMatrix* world) const {
    SwfMatrix t;
    SwfMultiply(&t, world, textMatrix);
    SwfRect box{bounds.xmin, bounds.ymin, extent_end(bounds.xmin, definedBounds.xmin, definedBounds.xmax),
                extent_end(bounds.ymin, definedBounds.ymin, definedBounds.ymax)};
    SwfRect area;
    TransformedBounds(&box, &t, &area, 0);
    return area;
}

int32_t FlashTextAsset::Draw(FlashDisplayList* list, FlashDisplayListObj* object, int32_t order) {
    // A text whose image cannot be made is left out and reported as success.
    if (EnsureTextImage() != 0) return 0;
    // Image pixels to text space: the box's top left corner, the render scale undone, then
    // the text's own matrix.
    SwfMatrix toBox{0x10000, 0, 0, 0x10000, bounds.xmin, bounds.ymin};
    // At a scale of 2.0 the image has twice the pixels, so a becomes 0x8000 and each pixel covers
    // half a unit. A zero scale is skipped to avoid a division by zero.
    if (scaleX != 0x10000 && scaleX != 0) toBox.a = divx(0x10000, scaleX);
    if (scaleY != 0x10000 && scaleY != 0) toBox.d = divx(0x10000, scaleY);
    SwfMultiply(&imageFill.bitmapMatrix, textMatrix, &toBox);
    ShapeFillStyle* fill = &imageFill;
    if (decoded == 2) {
        const uint8_t* c = player->defaultColour;
        pendingFill.colour = static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 |
                             static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[3]) << 24;
        // Byte 0 of the default colour acts as the alpha: 255 is opaque, 0 is not shown at all,
        // and values between are blended.
        pendingFill.fillFlags = c[0] == 255 ? FILL_OPAQUE : c[0] == 0 ? FILL_BLEND | FILL_INVISIBLE : FILL_BLEND;
        fill = &pendingFill;
    }
    SwfMatrix t;
    SwfMultiply(&t, object->worldMatrix, textMatrix);
    int32_t right = extent_end(bounds.xmin, definedBounds.xmin, definedBounds.xmax);
    int32_t bottom = extent_end(bounds.ymin, definedBounds.ymin, definedBounds.ymax);
    SwfPoint corner[4] = {{bounds.xmin, bounds.ymin}, {bounds.xmin, bottom}, {right, bounds.ymin}, {right, bottom}};
    SwfPoint p[4];
    for (int32_t i = 0; i < 4; ++i) TransformPoint(&p[i], &t, &corner[i]);
    // Index pairs into the corners, which run top left, bottom left, top right, bottom right: the
    // left, right, top and bottom side in turn.
    static const int32_t kSides[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
    int32_t rc = 0;
    for (const auto& side : kSides) rc = list->AddEdge(object, order, p[side[0]], p[side[1]], fill, nullptr);
    return rc;
}

// Returns 1 for a new text, 0 for the same one and an error otherwise. The copy is complete before
// the old text is freed, so a failed allocation leaves the text as it was.
int32_t FlashTextAsset::SetText(const uint8_t* t, uint32_t length) {
    uint32_t ending = encoding == 1000 ? 2u : 1u;
    // Length and terminator together must fit the 16-bit textCapacity.
    if (length + ending > 0xFFFFu) return QV_ERR_MEMORY;
    if (text != nullptr && length == textLength && std::memcmp(text, t, length) == 0) return 0;
    auto* copy = static_cast<uint8_t*>(qvMalloc(length + ending));
    if (copy == nullptr) return QV_ERR_MEMORY;
    if (length > 0) std::memcpy(copy, t, length);
    std::memset(copy + length, 0, ending);
    FreeText();
    text = copy;
    textLength = static_cast<uint16_t>(length);
    textCapacity = static_cast<uint16_t>(length + ending);
    return 1;
}

namespace {

// The member takes v: whether that changed it.
template <typename T>
bool assign(T* member, T v) {
    // Reporting an equal value as no change is what lets a repeated update keep the rendered
    // image.
    if (*member == v) return false;
    *member = v;
    return true;
}

}  // namespace

bool FlashTextAsset::SetEncoding(uint16_t e) { return assign(&encoding, e); }

// Keeps the top left corner and moves the right and bottom edges, so comparing those two is
// enough. The defined box follows, because Draw takes its extents from there.
bool FlashTextAsset::SetSize(uint16_t width, uint16_t height) {
    SwfRect b = {bounds.xmin, bounds.ymin, bounds.xmin + (static_cast<int32_t>(width) << 16),
                 bounds.ymin + (static_cast<int32_t>(height) << 16)};
    if (b.xmax == bounds.xmax && b.ymax == bounds.ymax) return false;
    bounds = definedBounds = b;
    SizeImage();
    return true;
}

namespace {

// Bytes A, R, G, B from a colour with A in the most significant byte.
bool assign_argb(uint8_t member[4], uint32_t argb) {
    // Split by shifts, so the order does not depend on the machine: 0xFF102030 gives FF 10 20 30.
    uint8_t c[4] = {static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                    static_cast<uint8_t>(argb)};
    if (std::memcmp(c, member, 4) == 0) return false;
    std::memcpy(member, c, 4);
    return true;
}

}  // namespace

bool FlashTextAsset::SetColour(uint32_t argb) { return assign_argb(colour, argb); }

bool FlashTextAsset::SetSecondColour(uint32_t argb) { return assign_argb(secondColour, argb); }

bool FlashTextAsset::SetWord(int32_t* member, int32_t v) { return assign(member, v); }

// Touches bit 0x04 alone; the other layout bits stay.
bool FlashTextAsset::SetLayoutFlag(bool on) {
    return assign(&layoutFlags, static_cast<uint8_t>(on ? layoutFlags | 0x04 : layoutFlags & ~0x04));
}

bool FlashTextAsset::SetParamC(uint8_t v) { return assign(&paramC, v); }

// A block is exactly 16 bytes and is copied, so the caller keeps its own. Null removes the block.
// The result is 1 for a change, 0 for none, or an error.
int32_t FlashTextAsset::SetParamBlock(const uint8_t* block) {
    if (block == nullptr) {
        if (paramBlock == nullptr) return 0;
        qvFree(paramBlock);
        paramBlock = nullptr;
        return 1;
    }
    if (paramBlock != nullptr && std::memcmp(paramBlock, block, 16) == 0) return 0;
    if (paramBlock == nullptr) {
        paramBlock = static_cast<uint8_t*>(qvMalloc(16));
        if (paramBlock == nullptr) return QV_ERR_MEMORY;
    }
    std::memcpy(paramBlock, block, 16);
    return 1;
}

bool FlashTextAsset::SetLineSpacing(int32_t pixels) {
    // Shifted as unsigned so that a negative spacing is well defined: -2 becomes 0xFFFE0000.
    return assign(&lineSpacing, static_cast<int32_t>(static_cast<uint32_t>(pixels) << 16));
}

bool FlashTextAsset::SetFontHeight(uint16_t pixels) { return assign(&fontHeight, pixels); }

bool FlashTextAsset::SetAlign(int16_t* member, int16_t v) { return assign(member, v); }

// Null drops the text's own name, and rendering goes back to the name of the font tag. The new
// copy is made before the old is freed, so a failure keeps the old name.
int32_t FlashTextAsset::SetFontName(const char* n) {
    if (n == nullptr) {
        if (fontName == nullptr) return 0;
        qvFree(fontName);
        fontName = nullptr;
        return 1;
    }
    if (fontName != nullptr && std::strcmp(fontName, n) == 0) return 0;
    char* copy = copy_name(reinterpret_cast<const uint8_t*>(n), static_cast<uint32_t>(std::strlen(n)));
    if (copy == nullptr) return QV_ERR_MEMORY;
    qvFree(fontName);
    fontName = copy;
    return 1;
}

// ---- per-object text properties -----------------------------------------------------------------------

namespace {

// Length in bytes without the terminator, in the form SetText expects.
uint32_t unit_length(const void* text, uint16_t encoding) {
    if (text == nullptr) return 0;
    if (encoding == 1000) {
        const auto* u = static_cast<const uint8_t*>(text);
        // Steps by pairs, because a single zero byte may be half of a code, as in 41 00. The caps,
        // 0xFFFC here and 0xFFFE below, leave room for the terminator within SetText's limit of
        // 0xFFFF.
        uint32_t n = 0;
        while (n < 0xFFFCu && (u[n] != 0 || u[n + 1] != 0)) n += 2;
        return n;
    }
    size_t n = std::strlen(static_cast<const char*>(text));
    return n > 0xFFFEu ? 0xFFFEu : static_cast<uint32_t>(n);
}

// The object's own copy of its text, made on the first change.
int32_t make_copy(FlashDisplayListObj* object, FlashTextAsset** out) {
    auto* shared = static_cast<FlashTextAsset*>(object->asset);
    Play2DPlayer* p = object->player;
    int32_t rc = 0;
    auto* copy = Play2D_RuntimeCopy<FlashTextAsset>(p, shared, shared->tagCode, &rc);
    if (copy == nullptr) return rc;
    // Lets a later revert find the shared text again.
    copy->sharedId = shared->characterId;
    if (p->loadScaleX != 0x10000 || p->loadScaleY != 0x10000) copy->SetScale(p->loadScaleX, p->loadScaleY);
    copy->AddUse();
    object->asset = copy;
    // Released last, after the copy has taken its place in the object and nothing more is read
    // from the shared text.
    shared->ReleaseUse();
    *out = copy;
    return 0;
}

// Applies the flagged properties to one object. Setters only report whether they changed
// something, and Changed is called once at the end, so many properties cost one new image.
int32_t apply(FlashDisplayListObj* object, const Play2DTextProperties* list, bool* any) {
    if (object->asset == nullptr || object->asset->characterKind != FLASH_KIND_TEXT) return PLAY2D_ERR_TARGET;
    auto* t = static_cast<FlashTextAsset*>(object->asset);
    uint32_t f = list->flags;
    bool isCopy = (t->assetFlags & FLASH_ASSET_RUNTIME) != 0;
    // A revert overrides all other flags in the list. On an object that still uses the shared text
    // it does nothing.
    if ((f & PLAY2D_TEXT_REVERT) != 0) {
        if (!isCopy) return 0;
        *any = true;
        return Play2D_RevertCopy(object, t, t->sharedId, FLASH_KIND_TEXT);
    }
    bool changed = false;
    if (!isCopy) {
        int32_t rc = make_copy(object, &t);
        if (rc != 0) return rc;
        // A fresh copy counts as a change even when all the values turn out equal.
        changed = true;
    }
    // Must come before the string: the encoding decides where the string ends and how long its
    // terminator is.
    if ((f & PLAY2D_TEXT_ENCODING) != 0) changed |= t->SetEncoding(list->encoding);
    if ((f & PLAY2D_TEXT_STRING) != 0) {
        const auto* s = static_cast<const uint8_t*>(list->text);
        int32_t rc = t->SetText(s, unit_length(s, t->encoding));
        if (rc < 0) return rc;
        changed |= rc > 0;
    }
    if ((f & (PLAY2D_TEXT_WIDTH | PLAY2D_TEXT_HEIGHT)) == (PLAY2D_TEXT_WIDTH | PLAY2D_TEXT_HEIGHT))
        changed |= t->SetSize(list->width, list->height);
    if ((f & PLAY2D_TEXT_COLOUR) != 0) changed |= t->SetColour(list->colour);
    if ((f & PLAY2D_TEXT_LINE_SPACING) != 0) changed |= t->SetLineSpacing(list->lineSpacing);
    if ((f & PLAY2D_TEXT_PARAM_A) != 0) changed |= t->SetWord(&t->paramA, list->paramA);
    if ((f & PLAY2D_TEXT_FONT_HEIGHT) != 0) changed |= t->SetFontHeight(list->fontHeight);
    if ((f & PLAY2D_TEXT_HALIGN) != 0) changed |= t->SetAlign(&t->hAlign, list->hAlign);
    if ((f & PLAY2D_TEXT_VALIGN) != 0) changed |= t->SetAlign(&t->vAlign, list->vAlign);
    if ((f & PLAY2D_TEXT_PARAM_B) != 0) changed |= t->SetWord(&t->paramB, list->paramB);
    if ((f & PLAY2D_TEXT_SECOND_COLOUR) != 0) changed |= t->SetSecondColour(list->secondColour);
    if ((f & PLAY2D_TEXT_FONT_NAME) != 0) {
        int32_t rc = t->SetFontName(list->fontName);
        if (rc < 0) return rc;
        changed |= rc > 0;
    }
    if ((f & PLAY2D_TEXT_LAYOUT) != 0) changed |= t->SetLayoutFlag(list->layout != 0);
    if ((f & PLAY2D_TEXT_PARAM_C) != 0) changed |= t->SetParamC(list->paramC);
    if ((f & PLAY2D_TEXT_PARAM_D) != 0) changed |= t->SetWord(&t->paramD, list->paramD);
    if ((f & PLAY2D_TEXT_PARAM_E) != 0) changed |= t->SetWord(&t->paramE, list->paramE);
    if ((f & PLAY2D_TEXT_PARAM_F) != 0) changed |= t->SetWord(&t->paramF, list->paramF);
    if ((f & PLAY2D_TEXT_FONT_STYLE) != 0) {
        // SetWord works on 32-bit members, so the 16-bit style goes through a local.
        int32_t style = t->fontStyle;
        changed |= t->SetWord(&style, list->fontStyle);
        t->fontStyle = static_cast<uint16_t>(style);
    }
    if ((f & PLAY2D_TEXT_PARAM_BLOCK) != 0) {
        int32_t rc = t->SetParamBlock(list->paramBlock);
        if (rc < 0) return rc;
        changed |= rc > 0;
    }
    if (changed) {
        t->Changed();
        *any = true;
    }
    return 0;
}

}  // namespace

// A movie passes the call to its first child. From there the walk covers that object and its later
// siblings, so one call updates all the texts that follow one another in a sprite.
int32_t FlashDisplayListObj::SetTextProperties(const Play2DTextProperties* list, bool* changed) {
    if (list == nullptr) return PLAY2D_ERR_TARGET;
    if (asset != nullptr && asset->characterKind == FLASH_KIND_MOVIE) {
        FlashDisplayListObj* first = static_cast<FlashMovie*>(this)->children;
        return first != nullptr ? first->SetTextProperties(list, changed) : PLAY2D_ERR_TARGET;
    }
    // A text set again as it is (the screens set their texts at every redraw) changes
    // nothing and draws nothing.
    bool any = false;
    int32_t rc = 0;
    for (FlashDisplayListObj* o = this; o != nullptr; o = o->nextSibling) {
        rc = apply(o, list, &any);
        // Only a lack of memory ends the walk early; a sibling that is not a text is passed over.
        // What changed so far is still reported.
        if (rc == QV_ERR_MEMORY) {
            if (changed != nullptr) *changed = any;
            return rc;
        }
    }
    if (rc == 0 && any && player->displayList != nullptr) player->displayList->MarkInvalid();
    if (changed != nullptr) *changed = any;
    return rc;
}

// The flags in list select what is filled in. Sizes are cut to whole pixels here, whereas
// SizeImage rounds: 100.75 reads as 100 but gives an image 101 wide.
int32_t FlashDisplayListObj::GetTextProperties(Play2DTextProperties* list) {
    // A text sprite answers for its text, as its setter does.
    if (list != nullptr && asset != nullptr && asset->characterKind == FLASH_KIND_MOVIE) {
        FlashDisplayListObj* first = static_cast<FlashMovie*>(this)->children;
        return first != nullptr ? first->GetTextProperties(list) : PLAY2D_ERR_TARGET;
    }
    if (list == nullptr || asset == nullptr || asset->characterKind != FLASH_KIND_TEXT) return PLAY2D_ERR_TARGET;
    auto* t = static_cast<FlashTextAsset*>(asset);
    if ((list->flags & PLAY2D_TEXT_WIDTH) != 0)
        list->width = static_cast<uint16_t>((static_cast<int64_t>(t->bounds.xmax) - t->bounds.xmin) >> 16);
    if ((list->flags & PLAY2D_TEXT_HEIGHT) != 0)
        list->height = static_cast<uint16_t>((static_cast<int64_t>(t->bounds.ymax) - t->bounds.ymin) >> 16);
    if ((list->flags & PLAY2D_TEXT_FONT_HEIGHT) != 0) list->fontHeight = t->definedFontHeight;
    return 0;
}

int32_t Play2D_ObjSetTextProperties(FlashDisplayListObj* object, const Play2DTextProperties* list, bool* changed) {
    // Cleared first, because SetTextProperties leaves it untouched on its early error returns.
    if (changed != nullptr) *changed = false;
    return object != nullptr ? object->SetTextProperties(list, changed) : PLAY2D_ERR_TARGET;
}

int32_t Play2D_ObjGetTextProperties(FlashDisplayListObj* object, Play2DTextProperties* list) {
    return object != nullptr ? object->GetTextProperties(list) : PLAY2D_ERR_TARGET;
}

// The pointer refers to the asset's own buffer and holds only until the text is next changed. The
// length is in bytes. A movie is not followed to its child here.
const uint8_t* Play2D_ObjGetText(FlashDisplayListObj* object, uint32_t* length) {
    if (object == nullptr || object->asset == nullptr || object->asset->characterKind != FLASH_KIND_TEXT) return nullptr;
    auto* t = static_cast<FlashTextAsset*>(object->asset);
    if (length != nullptr) *length = t->textLength;
    // Two zero bytes, so that an empty text is also terminated in the two-byte encoding.
    static const uint8_t kEmpty[2] = {0, 0};
    return t->text != nullptr ? t->text : kEmpty;
}

// Puts the shared character back in place of the copy. The lookup comes first, so when the id is
// gone or names another kind the object keeps its copy.
int32_t Play2D_RevertCopy(FlashDisplayListObj* object, FlashCharacterAsset* copy, uint16_t sharedId, uint8_t kind) {
    Play2DPlayer* p = object->player;
    FlashCharacterAsset* shared = p->dictionary->Find(sharedId);
    if (shared == nullptr || shared->characterKind != kind) return PLAY2D_ERR_TARGET;
    // The shared character gains its use before the copy loses one, and the object points away
    // from the copy before that release.
    shared->AddUse();
    object->asset = shared;
    copy->ReleaseUse();
    ++object->revision;
    p->displayList->MarkInvalid();
    return 0;
}

// Hands out ids from the top range, 60536 upwards, counting down, and skips those in the
// dictionary. It returns 0 when none is free. The id is not reserved: once the countdown is over,
// two calls give the same id unless the first has been entered in the dictionary between them.
uint16_t Play2D_AllocDynamicId(Play2DPlayer* p) {
    while (p->nextDynamicId >= 60536) {
        uint16_t id = p->nextDynamicId--;
        if (!p->dictionary->Contains(id)) return id;
    }
    // Counted down to the end: the ids of run-time characters that went since are free again.
    for (uint32_t id = 0xFFFE; id >= 60536; --id)
        if (!p->dictionary->Contains(static_cast<uint16_t>(id))) return static_cast<uint16_t>(id);
    return 0;
}
