// The movie player's reader of SWF records in memory and its fixed-point geometry: the
// bit and byte reader with the record readers (tag header, RECT, MATRIX, CXFORM), the
// matrix and colour-transform arithmetic and their identity globals. Coordinates and
// matrix terms are 16.16, colour multipliers 8.8; no floating point.
//
// Every read is bounded by the data it was opened over: a read past the end yields zeros
// and leaves the reader's error at 0x80ff0050, so a record that overruns its tag is
// reported instead of read from beyond it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t SWF_ERR_END = static_cast<int32_t>(0x80ff0030u);        // end of records
constexpr int32_t SWF_ERR_NO_TERMS = static_cast<int32_t>(0x80ff0040u);   // colour transform without terms
constexpr int32_t SWF_ERR_TRUNCATED = static_cast<int32_t>(0x80ff0050u);  // record runs past the data

struct SwfRect {
    int32_t xmin, ymin, xmax, ymax;  // whole pixels or 16.16 pixels, by the reader used
};

// A point (x, y) maps to (a.x + c.y + tx, b.x + d.y + ty).
struct SwfMatrix {
    int32_t a, b, c, d, tx, ty;
};

// A channel c becomes c . mul / 256 + add.
struct SwfColorTransform {
    int16_t addR, addG, addB, addA;
    int16_t mulR, mulG, mulB, mulA;
};

struct SwfPoint {
    int32_t x, y;
};

extern SwfMatrix swfIdentityMatrix;
extern SwfColorTransform swfIdentityCXForm;
extern uint8_t checkGlobalInitialization;
// Fills the two identity globals (the player's process-wide start does it once).
void SwfInitIdentities();

struct SwfReader {
    const uint8_t* start = nullptr;
    const uint8_t* cursor = nullptr;
    const uint8_t* end = nullptr;
    uint8_t bitCount = 0;   // unread bits in bitBuffer, 0-8
    uint8_t bitBuffer = 0;  // the unread low bits of the byte being read
    int32_t error = 0;      // 0, or SWF_ERR_TRUNCATED once a read ran past the end

    SwfReader() = default;
    SwfReader(const void* data, size_t length) { Open(data, length); }
    void Open(const void* data, size_t length);

    // At the end of data SWF_ERR_END; fewer than 2 bytes (or a long header without its 4
    // length bytes) SWF_ERR_TRUNCATED with the cursor back at the header. The cursor is
    // left at the tag body.
    int32_t ReadRecordHeader(uint16_t* code, uint32_t* length);
    uint32_t ReadBits(uint32_t n);
    int32_t ReadSignedBits(uint32_t n);
    // Drops the unread bits of a partly read byte (a whole buffered byte is read again).
    void Align();
    uint8_t ReadU8();
    uint16_t ReadU16();
    int16_t ReadS16() { return static_cast<int16_t>(ReadU16()); }
    uint32_t ReadU32();
    uint32_t ReadU32BigEndian();
    // A zero-ended string inside the data; "" (and the error) when it does not end there.
    const char* ReadString();
    void ReadRectPixels(SwfRect* rect);
    void ReadRectFixed(SwfRect* rect);
    // The caller pre-fills the matrix (normally with the identity).
    void ReadMatrix(SwfMatrix* matrix);
    // 0, or SWF_ERR_NO_TERMS when neither terms are present (the transform is left as given).
    int32_t ReadColorTransform(SwfColorTransform* cx, bool fourChannels);

    size_t Remaining() const { return cursor < end ? static_cast<size_t>(end - cursor) : 0; }
    size_t Position() const { return static_cast<size_t>(cursor - start); }
    void Seek(size_t position);
    void Skip(size_t n);
    bool Failed() const { return error != 0; }
};

// Snapping of a scale or rotate term: 64880-66191 to 1.0, -655-655 to 0, -66191 to -64880
// to -1.0.
int32_t SwfSnapTerm(int32_t v);
// Whether a term counts as +1 or -1 (the same tolerance).
bool SwfIsPlusOne(int32_t v);
bool SwfIsMinusOne(int32_t v);

// Owned slots: an optional matrix or colour transform held as a separate arena block, null
// meaning the identity. 0, or 0x80f00002 when a slot cannot be allocated (it stays as it was).
int32_t ConcatMatrix(const SwfMatrix* a, const SwfMatrix* b, SwfMatrix** slot);
int32_t InvertMatrix(const SwfMatrix* m, SwfMatrix** slot);
void TransformPoint(SwfPoint* out, const SwfMatrix* m, const SwfPoint* p);
void TransformedBounds(const SwfRect* rect, const SwfMatrix* m, SwfRect* out, int32_t margin);
int32_t ConcatColorTransform(const SwfColorTransform* a, const SwfColorTransform* b, SwfColorTransform** slot);
bool MatrixEquals(const SwfMatrix* a, const SwfMatrix* b);
bool ColorTransformEquals(const SwfColorTransform* a, const SwfColorTransform* b);
int32_t SetMatrixSlot(const SwfMatrix* m, SwfMatrix** slot);
int32_t SetColorTransformSlot(const SwfColorTransform* c, SwfColorTransform** slot);
void FreeMatrixSlot(SwfMatrix** slot);
void FreeColorTransformSlot(SwfColorTransform** slot);
void SnapScale(SwfMatrix* m);
void SnapSkew(SwfMatrix* m);
void SnapBitmapScale(SwfMatrix* m);
// The concatenation into a caller's record (null inputs count as the identity).
void SwfMultiply(SwfMatrix* out, const SwfMatrix* a, const SwfMatrix* b);
// a.d - b.c of 16.16 products, wrapping in 32 bits as the products do.
int32_t SwfDeterminant(const SwfMatrix* m);
