/*
 * Walks a byte range as SWF records and does the fixed-point arithmetic on the matrices and colour
 * transforms read from it. The reader keeps one cursor and a one-byte bit buffer: bit fields run
 * on from each other, while byte reads and record readers first align to a whole byte. Running out
 * of data sets an error that lasts until the next Open, so a caller may read a whole record and
 * test Failed once. The geometry half reads a null matrix as the identity globals. Its slot
 * functions allocate a block on first need, and the block then belongs to the slot's holder.
 */
#include "gui/play2d/swf_stream.h"

#include <cstring>

#include "gui/base/qv_arena.h"
#include "gui/ugl/module/math/uglFixed.h"

SwfMatrix swfIdentityMatrix = {0x10000, 0, 0, 0x10000, 0, 0};
SwfColorTransform swfIdentityCXForm = {0, 0, 0, 0, 256, 256, 256, 256};
uint8_t checkGlobalInitialization = 0;

// The globals are writable and stand in for null matrices in SwfMultiply and MatrixEquals, so a
// change to them alters those results. Once the flag is set, further calls do not restore them.
// 0x10000 is 1.0 in 16.16 and 256 is 1.0 in 8.8.
void SwfInitIdentities() {
    if (checkGlobalInitialization != 0) return;
    swfIdentityMatrix = SwfMatrix{0x10000, 0, 0, 0x10000, 0, 0};
    swfIdentityCXForm = SwfColorTransform{0, 0, 0, 0, 256, 256, 256, 256};
    checkGlobalInitialization = 1;
}

namespace {

// Twips to 16.16 pixels on the 64-bit product.
int32_t twips_fixed(int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) * 65536 / 20); }

}  // namespace

// ---- reader -------------------------------------------------------------------------------------------

void SwfReader::Open(const void* data, size_t length) {
    // The data is not copied, so it must outlive the reader and the strings ReadString returns.
    start = cursor = static_cast<const uint8_t*>(data);
    // Null data gives an empty range whatever length is passed.
    end = start + (data != nullptr ? length : 0);
    bitCount = bitBuffer = 0;
    error = 0;
}

void SwfReader::Align() {
    // The cursor already stands past the byte being split, so clearing the count is enough to drop
    // its remaining bits.
    if (bitCount == 8 && cursor > start) --cursor;
    bitCount = 0;
    bitBuffer = 0;
}

void SwfReader::Seek(size_t position) {
    bitCount = bitBuffer = 0;
    // A position equal to the size is valid and leaves the reader at the end. A successful seek
    // does not clear an earlier error.
    if (position > static_cast<size_t>(end - start)) {
        cursor = end;
        error = SWF_ERR_TRUNCATED;
        return;
    }
    cursor = start + position;
}

void SwfReader::Skip(size_t n) {
    Align();
    // Comparing the count with what remains, before moving, keeps a huge length from a tag header
    // from carrying the cursor past the end.
    if (n > Remaining()) {
        cursor = end;
        error = SWF_ERR_TRUNCATED;
        return;
    }
    cursor += n;
}

// The low 6 bits of the first word are the length and the upper 10 the code: bytes 43 02 make
// 0x0243, so code 9 and length 3. Failures come back only as the return value, with the outputs
// unwritten and the error field untouched. The length is not compared with the data left; a later
// Skip or read finds an overrun.
int32_t SwfReader::ReadRecordHeader(uint16_t* code, uint32_t* length) {
    Align();
    if (cursor >= end) return SWF_ERR_END;
    if (Remaining() < 2) return SWF_ERR_TRUNCATED;
    const uint8_t* at = cursor;
    uint16_t v = static_cast<uint16_t>(cursor[0] | cursor[1] << 8);
    cursor += 2;
    uint32_t n = v & 0x3F;
    // A length field of 0x3F is a marker: the real length follows as 32 bits, low byte first.
    if (n == 0x3F) {
        if (Remaining() < 4) {
            cursor = at;
            return SWF_ERR_TRUNCATED;
        }
        n = static_cast<uint32_t>(cursor[0]) | static_cast<uint32_t>(cursor[1]) << 8 |
            static_cast<uint32_t>(cursor[2]) << 16 | static_cast<uint32_t>(cursor[3]) << 24;
        cursor += 4;
    }
    *code = static_cast<uint16_t>(v >> 6);
    *length = n;
    return 0;
}

// Takes bits from the high end of each byte, joining pieces across bytes. With bytes B5 40,
// ReadBits(5) gives 10110 (22) and leaves 101; the next ReadBits(5) takes those three, then 01
// from the second byte, giving 10101 (21). If the data ends midway the result is 0, not the bits
// gathered so far.
uint32_t SwfReader::ReadBits(uint32_t n) {
    if (n == 0) return 0;
    if (n > 32) {
        error = SWF_ERR_TRUNCATED;
        return 0;
    }
    uint32_t value = 0;
    while (n > 0) {
        if (bitCount == 0) {
            if (cursor >= end) {
                error = SWF_ERR_TRUNCATED;
                return 0;
            }
            bitBuffer = *cursor++;
            bitCount = 8;
        }
        uint32_t take = n < bitCount ? n : bitCount;
        uint32_t shift = bitCount - take;
        uint32_t bits = (static_cast<uint32_t>(bitBuffer) >> shift) & ((1u << take) - 1u);
        value = (value << take) | bits;
        bitCount = static_cast<uint8_t>(bitCount - take);
        bitBuffer = static_cast<uint8_t>(bitBuffer & ((1u << bitCount) - 1u));
        n -= take;
    }
    return value;
}

int32_t SwfReader::ReadSignedBits(uint32_t n) {
    uint32_t v = ReadBits(n);
    // A full 32-bit value already carries its sign, and shifting by 32 below would be undefined.
    if (n == 0 || n >= 32) return static_cast<int32_t>(v);
    // Copies the sign bit upwards: 22 read in 5 bits has bit 4 set and becomes -10.
    if ((v & (1u << (n - 1))) != 0) v |= ~((1u << n) - 1u);
    return static_cast<int32_t>(v);
}

uint8_t SwfReader::ReadU8() {
    Align();
    if (cursor >= end) {
        error = SWF_ERR_TRUNCATED;
        return 0;
    }
    return *cursor++;
}

uint16_t SwfReader::ReadU16() {
    Align();
    if (Remaining() < 2) {
        // Moving to the end on a short read makes the following reads fail as well, instead of
        // picking up the odd byte left over.
        cursor = end;
        error = SWF_ERR_TRUNCATED;
        return 0;
    }
    uint16_t v = static_cast<uint16_t>(cursor[0] | cursor[1] << 8);
    cursor += 2;
    return v;
}

uint32_t SwfReader::ReadU32() {
    Align();
    if (Remaining() < 4) {
        cursor = end;
        error = SWF_ERR_TRUNCATED;
        return 0;
    }
    uint32_t v = static_cast<uint32_t>(cursor[0]) | static_cast<uint32_t>(cursor[1]) << 8 |
                 static_cast<uint32_t>(cursor[2]) << 16 | static_cast<uint32_t>(cursor[3]) << 24;
    cursor += 4;
    return v;
}

uint32_t SwfReader::ReadU32BigEndian() {
    Align();
    if (Remaining() < 4) {
        cursor = end;
        error = SWF_ERR_TRUNCATED;
        return 0;
    }
    uint32_t v = static_cast<uint32_t>(cursor[0]) << 24 | static_cast<uint32_t>(cursor[1]) << 16 |
                 static_cast<uint32_t>(cursor[2]) << 8 | static_cast<uint32_t>(cursor[3]);
    cursor += 4;
    return v;
}

const char* SwfReader::ReadString() {
    Align();
    // The search stops at the end of the data, so the returned pointer, which points into that
    // data, has its zero inside it.
    const void* nul = cursor < end ? std::memchr(cursor, 0, Remaining()) : nullptr;
    if (nul == nullptr) {
        cursor = end;
        error = SWF_ERR_TRUNCATED;
        return "";
    }
    auto* s = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(nul) + 1;
    return s;
}

// The division drops the fraction towards zero: 30 twips give 1 and -30 give -1. ReadRectFixed
// keeps it, giving 98304 (1.5) for 30. The fields come as xmin, xmax, ymin, ymax, which is not the
// order in SwfRect.
void SwfReader::ReadRectPixels(SwfRect* r) {
    Align();
    uint32_t nbits = ReadBits(5);
    r->xmin = ReadSignedBits(nbits) / 20;
    r->xmax = ReadSignedBits(nbits) / 20;
    r->ymin = ReadSignedBits(nbits) / 20;
    r->ymax = ReadSignedBits(nbits) / 20;
}

void SwfReader::ReadRectFixed(SwfRect* r) {
    Align();
    uint32_t nbits = ReadBits(5);
    r->xmin = twips_fixed(ReadSignedBits(nbits));
    r->xmax = twips_fixed(ReadSignedBits(nbits));
    r->ymin = twips_fixed(ReadSignedBits(nbits));
    r->ymax = twips_fixed(ReadSignedBits(nbits));
}

void SwfReader::ReadMatrix(SwfMatrix* m) {
    Align();
    // Without the flag the scale terms keep the caller's values, and likewise the skew terms
    // below. The translation has no flag and is overwritten each time; a width of 0 makes it zero.
    if (ReadBits(1) != 0) {
        uint32_t nbits = ReadBits(5);
        m->a = SwfSnapTerm(ReadSignedBits(nbits));
        m->d = SwfSnapTerm(ReadSignedBits(nbits));
    }
    if (ReadBits(1) != 0) {
        uint32_t nbits = ReadBits(5);
        m->b = SwfSnapTerm(ReadSignedBits(nbits));
        m->c = SwfSnapTerm(ReadSignedBits(nbits));
    }
    uint32_t nbits = ReadBits(5);
    m->tx = twips_fixed(ReadSignedBits(nbits));
    m->ty = twips_fixed(ReadSignedBits(nbits));
}

// The add flag comes first, but the multipliers come before the add terms in the data, so the two
// blocks must stay in this order. The width is at most 15 bits, so each term fits its int16_t. The
// return value does not report truncation; Failed does.
int32_t SwfReader::ReadColorTransform(SwfColorTransform* cx, bool four) {
    Align();
    uint32_t hasAdd = ReadBits(1);
    uint32_t hasMult = ReadBits(1);
    uint32_t nbits = ReadBits(4);
    if (hasMult != 0) {
        cx->mulR = static_cast<int16_t>(ReadSignedBits(nbits));
        cx->mulG = static_cast<int16_t>(ReadSignedBits(nbits));
        cx->mulB = static_cast<int16_t>(ReadSignedBits(nbits));
        // With three channels alpha is made neutral, but only in a group that is present.
        cx->mulA = four ? static_cast<int16_t>(ReadSignedBits(nbits)) : int16_t{256};
    }
    if (hasAdd != 0) {
        cx->addR = static_cast<int16_t>(ReadSignedBits(nbits));
        cx->addG = static_cast<int16_t>(ReadSignedBits(nbits));
        cx->addB = static_cast<int16_t>(ReadSignedBits(nbits));
        cx->addA = four ? static_cast<int16_t>(ReadSignedBits(nbits)) : int16_t{0};
    }
    return hasAdd == 0 && hasMult == 0 ? SWF_ERR_NO_TERMS : 0;
}

// ---- snapping -----------------------------------------------------------------------------------------

int32_t SwfSnapTerm(int32_t v) {
    // The tolerance is about one hundredth of 0x10000 on either side, so 65000 (0.992) becomes
    // exactly 1.0. The ranges do not overlap, so the order of the tests does not matter.
    if (v >= 64880 && v <= 66191) return 0x10000;
    if (v >= -655 && v <= 655) return 0;
    if (v >= -66191 && v <= -64880) return -0x10000;
    return v;
}

bool SwfIsPlusOne(int32_t v) { return v >= 64880 && v <= 66191; }
bool SwfIsMinusOne(int32_t v) { return v >= -66191 && v <= -64880; }

void SnapScale(SwfMatrix* m) {
    m->a = SwfSnapTerm(m->a);
    m->d = SwfSnapTerm(m->d);
}

void SnapSkew(SwfMatrix* m) {
    m->b = SwfSnapTerm(m->b);
    m->c = SwfSnapTerm(m->c);
}

void SnapBitmapScale(SwfMatrix* m) {
    // A scale from 19.0 to 21.0 becomes exactly 20.0, the number of twips in a pixel. Negative
    // scales are left alone.
    if (m->a >= 0x130000 && m->a <= 0x150000) m->a = 0x140000;
    if (m->d >= 0x130000 && m->d <= 0x150000) m->d = 0x140000;
}

// ---- matrices -----------------------------------------------------------------------------------------

namespace {

// A 32-bit sum that wraps as the 16.16 products themselves do.
int32_t wrap_sum(int32_t x, int32_t y, int32_t z = 0) {
    // Unsigned addition wraps by definition, where signed overflow would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(y) + static_cast<uint32_t>(z));
}

int32_t wrap_neg(int32_t x) { return static_cast<int32_t>(0u - static_cast<uint32_t>(x)); }

}  // namespace

int32_t SwfDeterminant(const SwfMatrix* m) { return wrap_sum(mulx(m->a, m->d), wrap_neg(mulx(m->b, m->c))); }

// The result applies b first and then a: with a scaling by 2 and b moving by 10, the move becomes
// 20 plus a's own. It is built in a local, so out may be the same record as a or b.
void SwfMultiply(SwfMatrix* out, const SwfMatrix* a, const SwfMatrix* b) {
    if (a == nullptr) a = &swfIdentityMatrix;
    if (b == nullptr) b = &swfIdentityMatrix;
    SwfMatrix r;
    r.a = wrap_sum(mulx(a->a, b->a), mulx(a->c, b->b));
    r.b = wrap_sum(mulx(a->b, b->a), mulx(a->d, b->b));
    r.c = wrap_sum(mulx(a->a, b->c), mulx(a->c, b->d));
    r.d = wrap_sum(mulx(a->b, b->c), mulx(a->d, b->d));
    r.tx = wrap_sum(mulx(a->a, b->tx), mulx(a->c, b->ty), a->tx);
    r.ty = wrap_sum(mulx(a->b, b->tx), mulx(a->d, b->ty), a->ty);
    *out = r;
}

namespace {

// A new block is not filled here, so each caller must write it before returning success.
int32_t ensure_matrix(SwfMatrix** slot) {
    if (*slot != nullptr) return 0;
    *slot = static_cast<SwfMatrix*>(qvMalloc(sizeof(SwfMatrix)));
    return *slot != nullptr ? 0 : QV_ERR_MEMORY;
}

int32_t ensure_cx(SwfColorTransform** slot) {
    if (*slot != nullptr) return 0;
    *slot = static_cast<SwfColorTransform*>(qvMalloc(sizeof(SwfColorTransform)));
    return *slot != nullptr ? 0 : QV_ERR_MEMORY;
}

}  // namespace

int32_t ConcatMatrix(const SwfMatrix* a, const SwfMatrix* b, SwfMatrix** slot) {
    if (a == nullptr && b == nullptr) {
        // An existing block is kept and set to the identity, while an empty slot stays empty.
        // ConcatColorTransform frees its block in the same case.
        if (*slot != nullptr) **slot = swfIdentityMatrix;
        return 0;
    }
    if (ensure_matrix(slot) != 0) return QV_ERR_MEMORY;
    if (a == nullptr) **slot = *b;
    else if (b == nullptr) **slot = *a;
    else SwfMultiply(*slot, a, b);
    return 0;
}

int32_t InvertMatrix(const SwfMatrix* m, SwfMatrix** slot) {
    if (m == nullptr) {
        if (*slot != nullptr) **slot = swfIdentityMatrix;
        return 0;
    }
    // Noted before the allocation, because afterwards a new block can't be told from one that
    // already held a matrix. With a singular input an old block keeps its former contents, and the
    // call still returns 0.
    bool fresh = *slot == nullptr;
    if (ensure_matrix(slot) != 0) return QV_ERR_MEMORY;
    int32_t det = SwfDeterminant(m);
    if (det == 0) {
        // A singular matrix has no inverse; a slot made for it holds the identity.
        if (fresh) **slot = swfIdentityMatrix;
        return 0;
    }
    SwfMatrix r;
    r.a = divx(m->d, det);
    r.b = divx(wrap_neg(m->b), det);
    r.c = divx(wrap_neg(m->c), det);
    r.d = divx(m->a, det);
    // The inverse move is the original one taken through the inverted terms and negated: for scale
    // 2 and tx 10 the determinant is 4, r.a is 0.5 and tx becomes -5. The terms above must
    // therefore be computed first.
    r.tx = wrap_neg(wrap_sum(mulx(m->tx, r.a), mulx(m->ty, r.c)));
    r.ty = wrap_neg(wrap_sum(mulx(m->tx, r.b), mulx(m->ty, r.d)));
    **slot = r;
    return 0;
}

void TransformPoint(SwfPoint* out, const SwfMatrix* m, const SwfPoint* p) {
    if (m == nullptr) {
        *out = *p;
        return;
    }
    // In 64 bits, held to the 32-bit range: a point far off the stage stays far off.
    int64_t x = p->x, y = p->y;
    auto fit = [](int64_t v) {
        return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    // Two products of the most negative terms add up to 2^63: such a sum is held at the
    // 64-bit range too.
    auto sum = [](int64_t p, int64_t q) {
        int64_t v;
        return __builtin_add_overflow(p, q, &v) ? (p < 0 ? INT64_MIN : INT64_MAX) : v;
    };
    SwfPoint r;
    // The 16.16 product is brought back by the shift, so 0.5 times 3.0 is 0x8000 * 0x30000 >> 16 =
    // 0x18000, or 1.5. The translation is added while still in 64 bits, so only fit narrows the
    // result.
    r.x = fit((sum(m->a * x, m->c * y) >> 16) + m->tx);
    r.y = fit((sum(m->b * x, m->d * y) >> 16) + m->ty);
    *out = r;
}

void TransformedBounds(const SwfRect* rect, const SwfMatrix* m, SwfRect* out, int32_t margin) {
    const SwfPoint corners[4] = {{rect->xmin, rect->ymin}, {rect->xmin, rect->ymax}, {rect->xmax, rect->ymin},
                                 {rect->xmax, rect->ymax}};
    SwfPoint p;
    TransformPoint(&p, m, &corners[0]);
    // Starting from a real corner, not from zero, keeps the origin out of the bounds. All four
    // corners are needed because a rotation can make any of them the extreme: a 10 by 2 box at the
    // origin under b = 1, c = -1, a = d = 0 spans x -2 to 0 and y 0 to 10.
    SwfRect r{p.x, p.y, p.x, p.y};
    for (int i = 1; i < 4; ++i) {
        TransformPoint(&p, m, &corners[i]);
        if (p.x < r.xmin) r.xmin = p.x;
        if (p.x > r.xmax) r.xmax = p.x;
        if (p.y < r.ymin) r.ymin = p.y;
        if (p.y > r.ymax) r.ymax = p.y;
    }
    *out = SwfRect{r.xmin - margin, r.ymin - margin, r.xmax + margin, r.ymax + margin};
}

bool MatrixEquals(const SwfMatrix* a, const SwfMatrix* b) {
    if (a == nullptr) a = &swfIdentityMatrix;
    if (b == nullptr) b = &swfIdentityMatrix;
    return a->a == b->a && a->b == b->b && a->c == b->c && a->d == b->d && a->tx == b->tx && a->ty == b->ty;
}

bool ColorTransformEquals(const SwfColorTransform* a, const SwfColorTransform* b) {
    // Unlike MatrixEquals, null matches only null here, so a stored identity transform counts as
    // different from null.
    if (a == nullptr || b == nullptr) return a == b;
    // Comparing bytes works because the record is eight int16_t values with no padding.
    return std::memcmp(a, b, sizeof *a) == 0;
}

int32_t ConcatColorTransform(const SwfColorTransform* a, const SwfColorTransform* b, SwfColorTransform** slot) {
    if (a == nullptr && b == nullptr) {
        FreeColorTransformSlot(slot);
        return 0;
    }
    if (ensure_cx(slot) != 0) return QV_ERR_MEMORY;
    if (a == nullptr) {
        **slot = *b;
        return 0;
    }
    if (b == nullptr) {
        **slot = *a;
        return 0;
    }
    // The product of two 8.8 values, brought back to 8.8: 128 * 128 * 256 >> 16 is 64, that is 0.5
    // * 0.5 = 0.25.
    auto mul = [](int16_t x, int16_t y) { return static_cast<int16_t>((int64_t{x} * y * 256) >> 16); };
    SwfColorTransform r;
    r.mulR = mul(a->mulR, b->mulR);
    r.mulG = mul(a->mulG, b->mulG);
    r.mulB = mul(a->mulB, b->mulB);
    r.mulA = mul(a->mulA, b->mulA);
    // As with matrices, b acts first, so its add term is scaled by a's multiplier: a with mul 128
    // and add 10 over b with add 40 gives 10 + 20 = 30.
    r.addR = static_cast<int16_t>(a->addR + mul(a->mulR, b->addR));
    r.addG = static_cast<int16_t>(a->addG + mul(a->mulG, b->addG));
    r.addB = static_cast<int16_t>(a->addB + mul(a->mulB, b->addB));
    r.addA = static_cast<int16_t>(a->addA + mul(a->mulA, b->addA));
    **slot = r;
    return 0;
}

// The value is copied, so the caller keeps its own record. Null resets an existing block to the
// identity, whereas SetColorTransformSlot frees the block.
int32_t SetMatrixSlot(const SwfMatrix* m, SwfMatrix** slot) {
    if (m == nullptr) {
        if (*slot != nullptr) **slot = swfIdentityMatrix;
        return 0;
    }
    if (ensure_matrix(slot) != 0) return QV_ERR_MEMORY;
    if (*slot != m) **slot = *m;
    return 0;
}

int32_t SetColorTransformSlot(const SwfColorTransform* c, SwfColorTransform** slot) {
    if (c == nullptr) {
        FreeColorTransformSlot(slot);
        return 0;
    }
    if (ensure_cx(slot) != 0) return QV_ERR_MEMORY;
    if (*slot != c) **slot = *c;
    return 0;
}

void FreeMatrixSlot(SwfMatrix** slot) {
    qvFree(*slot);
    *slot = nullptr;
}

// Clearing the slot makes it read as the identity again and lets ensure_cx allocate anew on the
// next use.
void FreeColorTransformSlot(SwfColorTransform** slot) {
    qvFree(*slot);
    *slot = nullptr;
}
