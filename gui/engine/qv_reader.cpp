/*
 * Turns a scenario image into a chunk table, an object tree and the lists that go with them, and
 * later answers lookups in that table. QvScenarioReader_run drives the load: it gets the image,
 * parses it into a Reader, moves the result to the caller and frees the rest, or frees the lot
 * after a failure. Chunk numbers start at 1, with 0 for none. Records, strings and most property
 * values stay pointers into the image, so it has to outlive them. Movie content is built later, by
 * QvScenarioReader_realiseMovie, from the parameters record and the movie's data.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "gui/engine/qv_internal.h"
#include "gui/port/port.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"

// The scenario reader: checks a .qvf image, unpacks a compressed body, scans the chunks,
// builds the chunk objects (screens, bitmaps, movie holders, layers, the string table)
// and the object tree. Every field is checked against its chunk before use.

namespace {

// The root's children are built at depth 0, so lists at depths 0 to 64 are taken and one at 65
// fails the load. Without this bound a definition that contains itself would recurse until the
// stack ran out.
constexpr uint32_t kMaxDepth = 64;         // nesting of definitions (a list naming itself ends here)

// The state of one load. What it owns changes as the parse goes on, and the owns flags record it,
// so QvScenarioReader_release can clean up from whatever point the parse stopped at.
struct Reader {
    QvEngine* engine;
    QvScenario* scenario;
    uint8_t* image;
    uint32_t size;
    bool ownsImage;
    uint16_t minor;
    uint32_t flags;
    bool oldFormat;
    bool longHeader;
    bool wantScreens;
    bool packed;
    QvChunkTable* chunks;
    uint16_t actionIndex;
    // Points at the chunk's 8-byte header, while actionLength counts the bytes after it. Offsets
    // in handler tables are measured from that later point as well.
    const uint8_t* actionRecord;
    uint32_t actionLength;
    bool ownsActions;
    const uint8_t* pool;
    uint32_t poolLength;
    uint32_t* instructions;  // offsets of the unpacked instructions (packed files)
    uint32_t instructionCount;
    const char** strings;
    uint32_t stringCount;
    QvRenderContext** screens;
    uint32_t screenCount;
    uint32_t screenCapacity;
    QvPropertyList* lastScreenProperties;
    QvEngineObject* root;
    // Made by parameters_of on first use and freed with the reader; the table's own index is
    // filled in separately at the end.
    const uint8_t** movieParameters;  // by movie chunk number: its first parameters record
};

constexpr int32_t kReaderFail = QV_ERR_FAILED;

// A bounded cursor over one chunk.
struct Cursor {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;
    // Failure sticks: once a read does not fit, later reads give 0 and leave p where it is.
    // Callers can therefore read several fields and test ok once, as long as they do so before
    // using the values.
    bool need(size_t n) {
        if (!ok || static_cast<size_t>(end - p) < n) ok = false;
        return ok;
    }
    uint8_t u8() { return need(1) ? *p++ : 0; }
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = ByteOrder_ReadLE16(p);
        p += 2;
        return v;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = ByteOrder_ReadLE32(p);
        p += 4;
        return v;
    }
    uint32_t packed(QvPackedKind kind) {
        // The first byte tells how long the packed number is, so it has to be in range before it
        // is read, and then the whole length is tested.
        if (!need(1) || !need(static_cast<size_t>(qvPackedLength(kind, *p)))) return 0;
        uint32_t v = 0;
        int32_t s = 0;
        if (kind == QV_PACKED_U15) p += qvReadU15(p, &v);
        else if (kind == QV_PACKED_U32) p += qvReadU32(p, &v);
        else if (kind == QV_PACKED_S16) {
            p += qvReadS16(p, &s);
            v = static_cast<uint32_t>(s);
        } else {
            p += qvReadS32(p, &s);
            v = static_cast<uint32_t>(s);
        }
        return v;
    }
};

Cursor chunk_cursor(const QvChunkEntry* e, uint32_t from) {
    Cursor c{e->record + from, e->record + e->length};
    // With p past end the difference in need() would turn into a huge size_t and pass its test, so
    // the cursor is marked as failed from the start.
    if (from > e->length) c.ok = false;
    return c;
}

QvChunkEntry* entry_of(Reader& r, int32_t index) { return QvChunkTable_entry(r.chunks, index); }

// Finds a chunk by number and demands its kind. The output is written on success; otherwise the
// table's error code is handed on.
int32_t record_of(Reader& r, int32_t index, uint16_t kind, QvChunkEntry** out) {
    const uint8_t* record = nullptr;
    int32_t rc = QvChunkTable_getRecord(r.chunks, index, kind, &record);
    if (rc != 0) return rc;
    *out = entry_of(r, index);
    return 0;
}

// The distance to the next 4-byte boundary of the image.
const uint8_t* reader_align4(const Reader& r, const uint8_t* p) {
    // Alignment is measured from the start of the image, not by address: offset 13 goes to 16, and
    // 16 stays.
    size_t offset = static_cast<size_t>(p - r.image);
    return r.image + ((offset + 3) & ~size_t(3));
}

// An empty range counts as zero, so a field that already ends on its boundary passes.
bool zeros(const uint8_t* from, const uint8_t* to) {
    for (const uint8_t* p = from; p < to; ++p)
        if (*p != 0) return false;
    return true;
}

// ---- action code ------------------------------------------------------------------------------------

int32_t skip_string(const Reader& r, const uint8_t*& p, const uint8_t* end) {
    // The search is bounded by end, so a string without its closing zero inside the chunk fails
    // instead of running on.
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
    if (nul == nullptr) return kReaderFail;
    p = nul + 1;
    (void)r;
    return 0;
}

// Moves p to the next boundary and insists that the bytes stepped over are zero. p is left alone
// on failure.
int32_t pad_to4(const Reader& r, const uint8_t*& p, const uint8_t* end) {
    const uint8_t* next = reader_align4(r, p);
    if (next > end || !zeros(p, next)) return kReaderFail;
    p = next;
    return 0;
}

// Steps over a type byte, the operand that goes with it and the padding. A type without a case has
// no operand.
int32_t skip_typed(const Reader& r, const uint8_t*& p, const uint8_t* end) {
    if (p >= end) return kReaderFail;
    uint8_t type = *p++;
    Cursor c{p, end};
    switch (type) {
    case 1: c.packed(QV_PACKED_S16); break;
    case 2: c.packed(QV_PACKED_U15); break;
    case 3: case 8: c.packed(QV_PACKED_S32); break;
    case 4: case 5: c.packed(QV_PACKED_U32); break;
    case 6:
        if (skip_string(r, c.p, end) != 0) return kReaderFail;
        break;
    case 7: {
        // The word sits at the first 4-byte boundary after the type byte.
        const uint8_t* word = reader_align4(r, c.p);
        if (word + 4 > end) return kReaderFail;
        c.p = word + 4;
        break;
    }
    default: break;
    }
    if (!c.ok) return kReaderFail;
    p = c.p;
    return pad_to4(r, p, end);
}

// Walks the instructions from first to last without running them. Each has a 4-byte head, whose
// first half is the operation, and operands whose shape depends on that operation. An unknown
// operation fails the load, because its length, and so the start of the next instruction, could
// not be told.
int32_t check_action_code(const Reader& r, const uint8_t* body, const uint8_t* end) {
    const uint8_t* p = body;
    while (p < end) {
        // A tail of one to three bytes is no instruction head and is refused.
        if (end - p < 4) return kReaderFail;
        uint16_t op = ByteOrder_ReadLE16(p);
        p += 4;
        // Takes a 16-bit operand that is followed by 16 zero bits.
        auto u16pair_zero = [&]() {
            if (end - p < 4 || ByteOrder_ReadLE16(p + 2) != 0) return false;
            p += 4;
            return true;
        };
        switch (op) {
        case 0: case 1: case 2: case 12: case 13: case 16: case 17: case 19: case 31: case 32: case 35: case 37:
        case 38: case 46: case 47: break;
        case 3: case 7: case 8: case 23: case 24: case 25: case 26: case 27: case 28: case 29:
            if (end - p < 4) return kReaderFail;
            p += 4;
            break;
        case 4:
            if (skip_string(r, p, end) != 0 || skip_string(r, p, end) != 0 || pad_to4(r, p, end) != 0) return kReaderFail;
            break;
        case 9: case 10: case 11: case 34: case 40:
            if (skip_string(r, p, end) != 0 || pad_to4(r, p, end) != 0) return kReaderFail;
            break;
        case 5: case 6: case 14: case 15: case 30: case 33: case 41: case 42: case 45:
            if (!u16pair_zero()) return kReaderFail;
            break;
        case 44:
            if (end - p < 4) return kReaderFail;
            p += 4;
            break;
        // Two bytes come before the string here, so the text starts off a 4-byte boundary; pad_to4
        // puts the next instruction back on one.
        case 39:
            if (end - p < 2) return kReaderFail;
            p += 2;
            if (skip_string(r, p, end) != 0 || pad_to4(r, p, end) != 0) return kReaderFail;
            break;
        case 43:
            if (end - p < 4) return kReaderFail;
            p += 4;
            if (skip_string(r, p, end) != 0 || pad_to4(r, p, end) != 0) return kReaderFail;
            break;
        case 18: case 20: case 21: case 22: case 36:
            if (skip_typed(r, p, end) != 0) return kReaderFail;
            break;
        default: return kReaderFail;
        }
    }
    return 0;
}

// Rewrites a packed action chunk as a plain one of kind 10 and puts it in the table entry in place
// of the original. It also notes where each instruction landed, since packed handler tables name
// instructions by number and the finished tables need byte offsets.
int32_t unpack_actions(Reader& r, QvChunkEntry* e) {
    if (e->length < 7) return kReaderFail;
    Cursor c = chunk_cursor(e, 8);
    uint32_t size = c.packed(QV_PACKED_U32);
    uint32_t n = c.packed(QV_PACKED_U15);
    // size is the length of the whole unpacked record, its 8-byte header included, so less than 8
    // makes no sense. The upper bound is tested before memory is asked for.
    if (!c.ok || size < 8 || size > QV_MAX_UNPACKED) return kReaderFail;
    auto* record = static_cast<uint8_t*>(qvDataBuffer_alloc(size));
    // An empty program still gets one slot, so a null result can only mean that memory ran out.
    auto* offsets = static_cast<uint32_t*>(qvCalloc(n != 0 ? n : 1, sizeof(uint32_t)));
    if (record == nullptr || offsets == nullptr) {
        qvDataBuffer_free(record);
        qvFree(offsets);
        return QV_ERR_MEMORY;
    }
    std::memset(record, 0, size);
    ByteOrder_WriteLE16(record, 10);
    ByteOrder_WriteLE16(record + 2, ByteOrder_ReadLE16(e->record + 2));
    ByteOrder_WriteLE32(record + 4, size);
    uint32_t at = 8;
    int32_t rc = 0;
    uint8_t last = 0xFF;
    // Writes one word if it still fits. The position moves on either way, but rc ends the loop
    // before another instruction starts.
    auto put32 = [&](uint32_t v) {
        if (at + 4 > size) rc = kReaderFail;
        else ByteOrder_WriteLE32(record + at, v);
        at += 4;
    };
    for (uint32_t i = 0; i < n && rc == 0; ++i) {
        uint8_t b = c.u8();
        if (!c.ok) {
            rc = kReaderFail;
            break;
        }
        last = b;
        uint16_t op = b & 0x7F;
        if (op > 13) {
            rc = kReaderFail;
            break;
        }
        uint32_t arg = (b & 0x80) != 0 ? c.packed(QV_PACKED_U15) : 0;
        // Offsets leave out the 8-byte header. If the first instruction has one operand word, it
        // fills bytes 8 to 15 of the record and the second one gets 16 - 8 = 8.
        offsets[i] = at - 8;
        // The top bit of the byte says whether an argument follows: byte 0x85 with argument 3
        // becomes the word 0x00030005. The argument has at most 15 bits, so the shift loses
        // nothing.
        put32(op | (arg << 16));
        switch (op) {
        case 3: case 7: case 8: case 9: case 10: case 11: put32(c.packed(QV_PACKED_U32)); break;
        case 4:
            put32(c.packed(QV_PACKED_U32));
            put32(c.packed(QV_PACKED_U32));
            break;
        case 5: case 6: put32(c.packed(QV_PACKED_U15) & 0xFFFF); break;
        default: break;
        }
        if (!c.ok) rc = kReaderFail;
    }
    // A program that has instructions must finish with a plain zero byte, that is operation 0
    // without an argument.
    if (rc == 0 && n > 0 && last != 0) rc = kReaderFail;
    if (rc != 0) {
        qvDataBuffer_free(record);
        qvFree(offsets);
        return rc;
    }
    // From here the entry and the reader share this buffer. ownsActions makes the reader, and
    // after it the result, responsible for freeing it, as it is not part of the image.
    e->record = record;
    e->length = size;
    r.actionRecord = record;
    r.actionLength = size - 8;
    r.ownsActions = true;
    r.instructions = offsets;
    r.instructionCount = n;
    return 0;
}

// ---- handler tables ----------------------------------------------------------------------------------

// Checks a file-form table at p; its size in *bytes.
int32_t check_handlers(Reader& r, const uint8_t* p, const uint8_t* end, bool clip, uint32_t* bytes) {
    Cursor c{p, end};
    uint16_t m = c.u16();
    if (c.u16() != 0 || !c.ok) return kReaderFail;
    if (clip && m > 1) return kReaderFail;
    // Ranges point into the action code, so handlers without an action chunk are refused. The
    // chunk scan is over by now, and the chunk may stand anywhere in the file.
    if (m > 0 && r.actionRecord == nullptr) return kReaderFail;
    for (uint16_t h = 0; h < m; ++h) {
        uint8_t kind = c.u8();
        uint8_t zero = c.u8();
        c.u16();
        uint16_t ranges = c.u16();
        uint16_t zero2 = c.u16();
        if (!c.ok || zero != 0 || zero2 != 0 || ranges == 0) return kReaderFail;
        if (clip ? kind != 1 : (kind < 1 || kind > 5)) return kReaderFail;
        for (uint16_t k = 0; k < ranges; ++k) {
            c.u32();
            c.u32();
            uint32_t offset = c.u32();
            if (!c.ok) return kReaderFail;
            // Up to minor 9 the offset must fit in 16 bits; the upper half has to be zero.
            if (r.minor <= 9 && (offset >> 16) != 0) return kReaderFail;
            if (offset >= r.actionLength) return kReaderFail;
        }
    }
    *bytes = static_cast<uint32_t>(c.p - p);
    return 0;
}

// Builds the file form of a packed table; the block in *table (owned by the object) and
// the packed bytes used in *bytes.
int32_t build_handlers(Reader& r, const uint8_t* p, const uint8_t* end, bool clip, uint8_t** table, uint32_t* bytes) {
    Cursor c{p, end};
    uint32_t size = c.packed(QV_PACKED_U15);
    uint32_t m = c.packed(QV_PACKED_U15);
    if (!c.ok || (clip && m > 1) || size < 4) return kReaderFail;
    if (m > 0 && r.actionRecord == nullptr) return kReaderFail;
    auto* block = static_cast<uint8_t*>(qvCalloc(1, size));
    if (block == nullptr) return QV_ERR_MEMORY;
    uint32_t at = 4;
    ByteOrder_WriteLE16(block, static_cast<uint16_t>(m));
    int32_t rc = 0;
    for (uint32_t h = 0; h < m && rc == 0; ++h) {
        uint8_t kind = c.u8();
        uint32_t param = (kind == 4 || kind == 5) ? c.packed(QV_PACKED_U15) : 0;
        uint32_t ranges = c.packed(QV_PACKED_U32);
        // One test covers the handler's head and its ranges before anything is written. The 12ull
        // makes the sum 64 bits wide, so a large range count cannot wrap it, and the count must
        // also fit the 16-bit field.
        if (!c.ok || ranges == 0 || (clip ? kind != 1 : (kind < 1 || kind > 5)) || ranges > 0xFFFF ||
            at + 8 + 12ull * ranges > size) {
            rc = kReaderFail;
            break;
        }
        block[at] = kind;
        ByteOrder_WriteLE16(block + at + 2, static_cast<uint16_t>(param));
        ByteOrder_WriteLE16(block + at + 4, static_cast<uint16_t>(ranges));
        at += 8;
        for (uint32_t k = 0; k < ranges; ++k) {
            uint32_t first = c.packed(QV_PACKED_U32);
            uint32_t stop = c.packed(QV_PACKED_U32);
            uint32_t index = c.packed(QV_PACKED_U32);
            // The range names an instruction by number; it must exist before its offset is looked
            // up.
            if (!c.ok || index >= r.instructionCount) {
                rc = kReaderFail;
                break;
            }
            uint32_t offset = r.instructions[index];
            if (r.minor <= 9) offset &= 0xFFFF;
            if (offset >= r.actionLength) {
                rc = kReaderFail;
                break;
            }
            ByteOrder_WriteLE32(block + at, first);
            ByteOrder_WriteLE32(block + at + 4, stop);
            ByteOrder_WriteLE32(block + at + 8, offset);
            at += 12;
        }
    }
    if (rc != 0) {
        qvFree(block);
        return rc;
    }
    *table = block;
    // The next field starts at the 4-byte boundary counted from the table's start.
    *bytes = (static_cast<uint32_t>(c.p - p) + 3) & ~3u;
    return 0;
}

// Reads the handler table of a definition or button; its table and size.
int32_t read_handlers(Reader& r, const uint8_t* p, const uint8_t* end, bool clip, const uint8_t** table, bool* owned,
                      uint32_t* bytes) {
    if (r.packed) {
        uint8_t* built = nullptr;
        int32_t rc = build_handlers(r, p, end, clip, &built, bytes);
        if (rc != 0) return rc;
        *table = built;
        *owned = true;
        // A table at the very end of a chunk may lack its padding, so the rounded length is cut
        // back to the chunk's end.
        if (p + *bytes > end) *bytes = static_cast<uint32_t>(end - p);
        return 0;
    }
    int32_t rc = check_handlers(r, p, end, clip, bytes);
    if (rc != 0) return rc;
    *table = p;
    *owned = false;
    return 0;
}

// ---- property blocks ---------------------------------------------------------------------------------

int32_t read_properties(Reader& r, const uint8_t* p, const uint8_t* end, uint32_t listType, uint16_t recordKind,
                        QvPropertyList** out, const uint8_t** after) {
    Cursor c{p, end};
    uint32_t mask = c.u32();
    uint16_t type = c.u16();
    uint16_t zero = c.u16();
    if (!c.ok || zero != 0) return kReaderFail;
    *out = nullptr;
    if (type == 0) {
        *after = c.p;
        return 0;
    }
    if (type != 1) return kReaderFail;
    if (!c.need(12) || !zeros(c.p, c.p + 12)) return kReaderFail;
    c.p += 12;
    // The old format refuses one bit more, 0x200000, than the newer one.
    uint32_t refused = r.oldFormat ? 0xFFA07C60u : 0xFF807C60u;
    if ((mask & refused) != 0) return kReaderFail;
    // Bit 0x200000 cannot be combined with 0x80000 or 0x100000.
    if ((mask & 0x200000) != 0 && (mask & 0x180000) != 0) return kReaderFail;
    bool screen = listType == 0;
    bool colour_a = (r.flags & 0x1C) != 0;
    QvPropertyList* list = QvPropertyList_create(listType);
    if (list == nullptr) return QV_ERR_MEMORY;
    int32_t rc = 0;
    // After the first failure nothing more is recorded. Two mask bits that lead to the same key
    // also fail here, since a permanent key can be set once.
    auto set = [&](uint32_t key, uintptr_t value, QvReleaseFn release) {
        if (rc == 0) {
            int32_t s = QvPropertyList_set(list, true, key, value, release);
            if (s < 0) rc = s;
        }
    };
    // Records a pointer to the bytes in the image itself, without a release function. The list
    // must therefore not outlive the image.
    auto copy = [&](uint32_t key, size_t n) {
        if (!c.need(n)) {
            rc = kReaderFail;
            return;
        }
        set(key, reinterpret_cast<uintptr_t>(c.p), nullptr);
        c.p += n;
    };
    // Bit 0x08 carries no value; it chooses the flat or the spatial form of position, rotation and
    // scale.
    bool two_d = (mask & 0x08) != 0;
    if (rc == 0 && (mask & 0x01) != 0) {
        if (two_d) {
            if (!c.need(8)) rc = kReaderFail;
            else {
                auto* block = static_cast<int32_t*>(qvMalloc(8));
                if (block == nullptr) rc = QV_ERR_MEMORY;
                else {
                    // Pixels to 16.16; a value beyond that range keeps its low 32 bits.
                    block[0] = static_cast<int32_t>(ByteOrder_ReadLE32(c.p) << 16);
                    block[1] = static_cast<int32_t>(ByteOrder_ReadLE32(c.p + 4) << 16);
                    c.p += 8;
                    set(QV_PROP_POSITION, reinterpret_cast<uintptr_t>(block), qvReleaseBlock);
                    // rc was 0 on the way in, so a failure now means the list did not take the
                    // block.
                    if (rc != 0) qvFree(block);
                }
            }
        } else {
            copy(QV_PROP_TRANSLATION3D, 12);
        }
    }
    if (rc == 0 && (mask & 0x02) != 0) {
        if (two_d) {
            // A flat rotation is a single word and is kept in the entry itself, with no block to
            // free.
            uint32_t v = c.u32();
            if (!c.ok) rc = kReaderFail;
            else set(QV_PROP_ROTATION, v, nullptr);
        } else {
            copy(QV_PROP_ROTATION3D, 16);
        }
    }
    if (rc == 0 && (mask & 0x04) != 0) copy(two_d ? QV_PROP_SCALE : QV_PROP_SCALE3D, two_d ? 8 : 12);
    // This bit announces a word that must be zero; it is read so that the next value is found, and
    // nothing is recorded.
    if (rc == 0 && (mask & 0x10) != 0 && (c.u32() != 0 || !c.ok)) rc = kReaderFail;
    if (rc == 0 && (mask & 0x80) != 0) {
        uint32_t v = c.u32();
        if (!c.ok) rc = kReaderFail;
        else set(0x400, v, nullptr);
    }
    if (rc == 0 && (mask & 0x100) != 0) {
        uint32_t v = c.u32();
        const uint8_t* unused = nullptr;
        if (!c.ok) rc = kReaderFail;
        else if (int32_t k = QvChunkTable_getRecord(r.chunks, static_cast<int32_t>(v), 3, &unused); k != 0) rc = k;
        else set(0x800, v, nullptr);
    }
    if (rc == 0 && (mask & 0x200) != 0) {
        uint32_t v = c.u32();
        if (!c.ok || (recordKind != 4 && recordKind != 12)) rc = kReaderFail;
        else set(0x1000, v, nullptr);
    }
    if (rc == 0 && (mask & 0x8000) != 0) {
        // One bit has two meanings. For a screen it is a word that needs one of the header flags
        // 0x1C; for a clip it is the number of a chunk of kind 22, whose record is kept.
        if (screen) {
            if (!colour_a) rc = QV_ERR_COLOR_FORM;
            else copy(0x800, 4);
        } else if (recordKind == QV_KIND_CLIP) {
            uint32_t index = c.u32();
            const uint8_t* ext = nullptr;
            if (!c.ok) rc = kReaderFail;
            else if (int32_t k = QvChunkTable_getRecord(r.chunks, static_cast<int32_t>(index), 22, &ext); k != 0) rc = k;
            else set(QV_PROP_CLIP_EXTENSION, reinterpret_cast<uintptr_t>(ext), nullptr);
        } else {
            rc = QV_ERR_COLOR_FORM;
        }
    }
    if (rc == 0 && (mask & 0x10000) != 0) {
        // The counterpart for screens of files without the flags 0x1C, so a given file allows one
        // of the two bits.
        if (!screen || colour_a) rc = QV_ERR_COLOR_FORM;
        else copy(0x400, 4);
    }
    uint32_t screen_only = mask & 0x3E0000;
    if (rc == 0 && screen_only != 0 && !screen) rc = kReaderFail;
    if (rc == 0 && (mask & 0x20000) != 0) {
        int32_t index = static_cast<int32_t>(c.u32());
        void* image = nullptr;
        if (!c.ok) rc = kReaderFail;
        else if (index < 0) rc = QV_ERR_RESERVED;
        else if (int32_t k = QvChunkTable_getObject(r.chunks, index, 1, &image); k != 0) rc = k;
        else set(0x1000, reinterpret_cast<uintptr_t>(image), nullptr);
    }
    if (rc == 0 && (mask & 0x40000) != 0) copy(0x2000, 8);
    if (rc == 0 && (mask & 0x80000) != 0) {
        if (r.minor < 5) rc = kReaderFail;
        else copy(0x4000, 36);
    }
    if (rc == 0 && (mask & 0x100000) != 0) {
        if (r.minor < 5) rc = kReaderFail;
        else copy(0x8000, 8);
    }
    if (rc == 0 && (mask & 0x200000) != 0) copy(0x10000, 4);
    if (rc == 0 && (mask & 0x400000) != 0) copy(0x40000, 64);
    if (rc != 0) {
        // Frees the entries recorded so far, including a converted position block. *out is still
        // null, so the caller has nothing to clean up.
        QvPropertyList_destroy(list);
        return rc;
    }
    *out = list;
    *after = c.p;
    return 0;
}

// The object header at h: property list and definition words (with their placements).
int32_t read_object_header(Reader& r, const QvChunkEntry* e, const uint8_t* h, uint32_t listType, uint16_t kind,
                           QvPropertyList** list, const uint8_t** definition) {
    const uint8_t* end = e->record + e->length;
    if (h + 8 > end) return kReaderFail;
    const uint8_t* after = nullptr;
    int32_t rc = read_properties(r, h, end, listType, kind, list, &after);
    if (rc != 0) return rc;
    // With type 0 the 8-byte head serves as the definition as well, and its count at offset 4 is
    // then 0. Otherwise the definition starts after the last property value.
    const uint8_t* def = ByteOrder_ReadLE16(h + 4) == 0 ? h : after;
    if (def + 8 > end) rc = kReaderFail;
    else if ((ByteOrder_ReadLE32(def) & 0x200) != 0 && kind != 4 && kind != 12) rc = kReaderFail;
    else if (def + 8 + 8ull * ByteOrder_ReadLE16(def + 4) > end) rc = kReaderFail;  // the placement records
    if (rc != 0) {
        QvPropertyList_destroy(*list);
        *list = nullptr;
        return rc;
    }
    *definition = def;
    return 0;
}

// ---- name tables -------------------------------------------------------------------------------------

int32_t check_names(Reader& r, uint16_t index, uint16_t children) {
    if (index == 0) return 0;
    QvChunkEntry* e = nullptr;
    int32_t rc = record_of(r, index, 11, &e);
    if (rc != 0) return rc;
    if (e->length < 10) return kReaderFail;
    Cursor c = chunk_cursor(e, 8);
    uint16_t count = c.u16();
    if (count == 0) return kReaderFail;
    // Starts below 0 so that position 0 passes the test for rising order.
    int32_t previous = -1;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* start = c.p;
        uint8_t length = c.u8();
        if (!c.ok || length == 0 || !c.need(length)) return kReaderFail;
        c.p += length;
        // Padding is counted from the length byte: a name of 5 characters takes 1 + 5 = 6 bytes,
        // padded to 8, and the position follows.
        size_t padded = (1u + length + 3u) & ~3u;
        const uint8_t* pad_end = start + padded;
        if (pad_end > c.end || !zeros(c.p, pad_end)) return kReaderFail;
        c.p = pad_end;
        uint16_t position = c.u16();
        // Positions must name an existing child and rise strictly, which rules out two names for
        // one child. Children may be left without a name.
        if (!c.ok || position >= children || static_cast<int32_t>(position) <= previous) return kReaderFail;
        previous = position;
    }
    const uint8_t* tail = reader_align4(r, c.p);
    if (tail > c.end || !zeros(c.p, tail)) return kReaderFail;
    return 0;
}

// The names of a parent's children, walked once in step with the children: a checked table
// (check_names) holds its positions in rising order, so each child's name is found where the
// previous one's search stopped, not by a walk from the table's start for every child.
struct NameWalk {
    Cursor c{nullptr, nullptr};
    uint16_t left = 0;
    const uint8_t* start = nullptr;
    uint16_t position = 0;
    bool have = false;

    // Goes straight to the first entry. Without a table, have stays false and name() gives null
    // for each child.
    NameWalk(Reader& r, uint16_t index) {
        if (index == 0) return;
        QvChunkEntry* e = entry_of(r, index);
        if (e == nullptr) return;
        c = chunk_cursor(e, 8);
        left = c.u16();
        next();
    }
    void next() {
        have = false;
        if (left == 0 || !c.ok) return;
        --left;
        start = c.p;
        uint8_t length = c.u8();
        size_t padded = (1u + length + 3u) & ~3u;
        // The padded length is tested against what is left, so c.p cannot be moved past the end.
        if (!c.ok || static_cast<size_t>(c.end - start) < padded) return;
        c.p = start + padded;
        position = c.u16();
        have = c.ok;
    }
    // The name of the child at `at`; children are asked for in rising order.
    const uint8_t* name(uint16_t at) {
        while (have && position < at) next();
        // With names for positions 1 and 4, child 0 gets null, child 1 its name, children 2 and 3
        // null while the entry for 4 waits. The pointer given is to the length byte, not to the
        // first character.
        return have && position == at ? start : nullptr;
    }
};

// ---- tree build --------------------------------------------------------------------------------------

// Appends `child` after the parent's last child as the caller keeps it in `last` (null: not
// known yet): a scene's children are built in their order, and a walk along the siblings for
// each new one made the load of a list of thousands quadratic.
void append_after(QvEngineObject* parent, QvEngineObject* child, QvEngineObject** last) {
    // The kept child is trusted if it still belongs to this parent and has no sibling after it;
    // otherwise the slower append finds the end itself.
    if (*last != nullptr && (*last)->parent == parent && (*last)->next == nullptr)
        QvEngineObject_insertChild(parent, child, *last);
    else
        QvEngineObject_appendChild(parent, child);
    *last = child;
}

// Declared ahead because it and build_child call each other, one level deeper each time.
int32_t build_children(Reader& r, QvEngineObject* parent, uint16_t nameTable, uint16_t count, const uint8_t* indices,
                       uint32_t depth);

// The parameters record naming a movie chunk, as QvChunkTable_findMovieParameters finds it,
// from an index made once per file (scenes hold thousands of movies).
const uint8_t* parameters_of(Reader& r, uint16_t movieIndex) {
    const QvChunkTable* t = r.chunks;
    if (t == nullptr) return nullptr;
    if (r.movieParameters == nullptr) {
        r.movieParameters = static_cast<const uint8_t**>(qvCalloc(t->count + 1u, sizeof(const uint8_t*)));
        // If the index cannot be made, the walk through the table gives the same answer, so memory
        // running out here does not fail the load.
        if (r.movieParameters == nullptr) return QvChunkTable_findMovieParameters(t, movieIndex);
        for (uint16_t i = 0; i < t->count; ++i) {
            const QvChunkEntry& e = t->entry[i];
            // A record too short to hold the field is read as naming 0 and then dropped by the
            // length test below. The first record that names a movie wins.
            uint16_t named = e.length >= 16 ? ByteOrder_ReadLE16(e.record + 10) : 0;
            if (ByteOrder_ReadLE16(e.record) == 19 && e.length >= 16 && named <= t->count && r.movieParameters[named] == nullptr)
                r.movieParameters[named] = e.record;
        }
    }
    return movieIndex <= t->count ? r.movieParameters[movieIndex] : nullptr;
}

bool named_by_parameters(Reader& r, uint16_t movieIndex) { return parameters_of(r, movieIndex) != nullptr; }

// Makes one object from its chunk and, for kinds 5 and 8, the objects below it. Until the object
// exists, a failure has to free a built handler table here. Once the object is appended, returning
// the error is enough, as build_children deletes the parent's children.
int32_t build_child(Reader& r, QvEngineObject* parent, uint16_t position, uint16_t chunk, const uint8_t* name,
                    uint32_t depth, QvEngineObject** last) {
    QvChunkEntry* e = entry_of(r, chunk);
    if (e == nullptr) return QV_ERR_CHUNK;
    uint16_t kind = ByteOrder_ReadLE16(e->record);
    const uint8_t* end = e->record + e->length;
    QvPropertyList* list = nullptr;
    const uint8_t* definition = nullptr;
    const uint8_t* handlers = nullptr;
    bool owned = false;
    int32_t rc = 0;
    QvChunkEntry* def = nullptr;
    switch (kind) {
    case 2:
    case 4:
    case 12: {
        if (e->length < 24) return kReaderFail;
        uint16_t ref = ByteOrder_ReadLE16(e->record + 10);
        uint16_t mode = ByteOrder_ReadLE16(e->record + 12);
        // Each kind of object refers to one kind of content: 2 to a chunk of kind 1, 4 to kind 3
        // and 12 to kind 13.
        rc = record_of(r, ref, kind == 2 ? 1 : kind == 4 ? 3 : 13, &def);
        if (rc != 0) return rc;
        if (kind != 4 && mode > 3) return kReaderFail;
        // A movie object needs a parameters record that names its movie, since the flags below and
        // the later building of its content are taken from it.
        if (kind == 12 && !named_by_parameters(r, ByteOrder_ReadLE16(def->record + 2))) return kReaderFail;
        rc = read_object_header(r, e, e->record + 16, kind, kind, &list, &definition);
        break;
    }
    case 5: {
        if (e->length < 12) return kReaderFail;
        rc = record_of(r, ByteOrder_ReadLE16(e->record + 10), 6, &def);
        if (rc != 0) return rc;
        uint32_t bytes = 0;
        rc = read_handlers(r, e->record + 12, end, false, &handlers, &owned, &bytes);
        if (rc != 0) return rc;
        // The header starts behind the handler table, so the size reported by read_handlers is
        // what finds it.
        rc = read_object_header(r, e, e->record + 12 + bytes, 5, 5, &list, &definition);
        break;
    }
    case 8: {
        if (e->length < 20) return kReaderFail;
        rc = record_of(r, ByteOrder_ReadLE16(e->record + 10), 7, &def);
        if (rc != 0) return rc;
        rc = read_object_header(r, e, e->record + 12, 8, 8, &list, &definition);
        break;
    }
    default: return kReaderFail;
    }
    // Any property list is gone already after a failed header; just the handler table can be left
    // over.
    if (rc != 0) {
        if (owned) qvFree(const_cast<uint8_t*>(handlers));
        return rc;
    }
    QvEngineObject* o = QvEngineObject_create(static_cast<uint8_t>(kind), name);
    if (o == nullptr) {
        if (owned) qvFree(const_cast<uint8_t*>(handlers));
        QvPropertyList_destroy(list);
        return QV_ERR_MEMORY;
    }
    o->index = position;
    // From here the object holds the list, and the handler table too when the flag below is set.
    o->properties = list;
    o->definition = definition;
    o->chunk = e->record;
    o->handlers = handlers;
    if (owned) o->flags |= QV_OBJ_OWNS_HANDLERS;
    if (kind == 2 && definition != nullptr && (ByteOrder_ReadLE32(definition) & QV_OBJ_BITMAP) != 0) o->flags |= QV_OBJ_BITMAP;
    if (kind == 12) {
        // Content of a single text or bitmap item takes text or bitmap properties.
        const uint8_t* p = parameters_of(r, ByteOrder_ReadLE16(def->record + 2));
        if (p != nullptr && ByteOrder_ReadLE16(p + 12) == 1) {
            uint16_t type = ByteOrder_ReadLE16(p + 16);
            if (type == 3) o->flags |= QV_OBJ_BITMAP;
            if (type == 4) o->flags |= QV_OBJ_TEXT;
        }
    }
    // Appended before its own children are built, so a failure further down is cleaned up from the
    // parent.
    append_after(parent, o, last);
    if (kind == 5) {
        const uint8_t* d = def->record;
        if (def->length < 20) return kReaderFail;
        uint16_t n = ByteOrder_ReadLE16(d + 18);
        // The child numbers come after n single bytes and one more byte if n is odd. With 3
        // children they start at 20 + 3 + 1 = 24 and end at 30.
        size_t need = 20u + n + (n & 1u) + 2u * n;
        if (need > def->length) return kReaderFail;
        rc = check_names(r, ByteOrder_ReadLE16(d + 16), n);
        if (rc == 0) rc = build_children(r, o, ByteOrder_ReadLE16(d + 16), n, d + 20 + n + (n & 1u), depth + 1);
    } else if (kind == 8) {
        const uint8_t* d = def->record;
        if (def->length < 14) return kReaderFail;
        uint16_t n = ByteOrder_ReadLE16(d + 12);
        // The handler table starts on a 4-byte boundary: 3 children end at 14 + 6 = 20 as they
        // are, while 2 end at 18 and need two zero bytes.
        size_t table = 14u + 2u * n + ((n & 1u) == 0 ? 2u : 0u);
        if (table > def->length) return kReaderFail;
        if ((n & 1u) == 0 && ByteOrder_ReadLE16(d + 14 + 2 * n) != 0) return kReaderFail;
        uint32_t bytes = 0;
        // A clip's handlers come from the shared definition, not from the child's own chunk. A
        // packed table is built anew for each object that uses the definition.
        rc = read_handlers(r, d + table, d + def->length, true, &handlers, &owned, &bytes);
        if (rc != 0) return rc;
        o->handlers = handlers;
        if (owned) o->flags |= QV_OBJ_OWNS_HANDLERS;
        rc = check_names(r, ByteOrder_ReadLE16(d + 10), n);
        if (rc == 0) rc = build_children(r, o, ByteOrder_ReadLE16(d + 10), n, d + 14, depth + 1);
    }
    return rc;
}

// Builds the children in order and gives each its name. The caller must have checked that the
// numbers fit the chunk and that check_names passed for the table. On failure the parent ends up
// without children.
int32_t build_children(Reader& r, QvEngineObject* parent, uint16_t nameTable, uint16_t count, const uint8_t* indices,
                       uint32_t depth) {
    if (depth > kMaxDepth) return kReaderFail;
    NameWalk names(r, nameTable);
    QvEngineObject* last = nullptr;
    for (uint16_t i = 0; i < count; ++i) {
        int32_t rc = build_child(r, parent, i, ByteOrder_ReadLE16(indices + 2 * i), names.name(i), depth, &last);
        if (rc != 0) {
            // A failed child is destroyed with every child appended so far.
            while (parent->firstChild != nullptr) {
                QvEngineObject* c = parent->firstChild;
                // The link is moved on before the child that holds it is deleted.
                parent->firstChild = c->next;
                QvEngineObject_delete(c);
            }
            return rc;
        }
    }
    return 0;
}

// ---- object pass -------------------------------------------------------------------------------------

// A screen's context that the load does not keep: to the application's destroy callback,
// or unregistered, destroyed and freed.
void drop_screen(QvEngine* engine, QvRenderContext* context) {
    QvRenderContext_giveBack(context, engine->factoryDestroy, engine->factoryUser, engine->factoryArg);
}

// Makes the render context of a screen chunk and keeps its property list. The engine learns the
// scenario's size even when no screens are wanted. Up to the point where the context is stored in
// the entry, each failure has to give it back by hand.
int32_t make_screen(Reader& r, QvChunkEntry* e) {
    if (e->length < 24) return kReaderFail;
    uint16_t w = ByteOrder_ReadLE16(e->record + 8), h = ByteOrder_ReadLE16(e->record + 10);
    int16_t x = static_cast<int16_t>(ByteOrder_ReadLE16(e->record + 12)), y = static_cast<int16_t>(ByteOrder_ReadLE16(e->record + 14));
    QvPropertyList* list = nullptr;
    const uint8_t* after = nullptr;
    int32_t rc = read_properties(r, e->record + 16, e->record + e->length, 0, 0, &list, &after);
    if (rc != 0) return rc;
    r.engine->scenarioWidth = w;
    r.engine->scenarioHeight = h;
    if (!r.wantScreens) {
        QvPropertyList_destroy(list);
        return 0;
    }
    int32_t cw = w, ch = h;
    // In these two modes the engine's own screen size replaces the one in the file.
    if (r.engine->screenMode == 1 || r.engine->screenMode == 2) {
        cw = static_cast<int32_t>(r.engine->screenWidth);
        ch = static_cast<int32_t>(r.engine->screenHeight);
    }
    QvRenderContext* context = nullptr;
    // The application's callback, if set, makes the context; otherwise one is made here and marked
    // as owned.
    if (r.engine->factoryCreate != nullptr) {
        context = r.engine->factoryCreate(r.engine->factoryUser, r.engine->factoryArg, cw, ch, x, y);
    } else {
        context = static_cast<QvRenderContext*>(qvCalloc(1, sizeof(QvRenderContext)));
        if (context != nullptr && QvRenderContext_createWindow(context, cw, ch, nullptr, nullptr) != 0) {
            qvFree(context);
            context = nullptr;
        }
        if (context != nullptr) {
            context->owned = 1;
            QvRenderContext_setPosition(context, x, y);
        }
    }
    if (context == nullptr) {
        QvPropertyList_destroy(list);
        return kReaderFail;
    }
    QvEngine_registerContext(context);
    // Both keys can be present when mask bit 0x80 meets bit 0x8000, each of them being valid
    // alone, so the pair is refused here.
    if (list != nullptr && QvPropertyList_find(list, true, 0x400) != nullptr && QvPropertyList_find(list, true, 0x800) != nullptr) {
        QvPropertyList_destroy(list);
        drop_screen(r.engine, context);
        return kReaderFail;
    }
    if (r.engine->viewport[2] > 0 && r.engine->viewport[3] > 0) {
        int32_t* v = r.engine->viewport;
        int32_t fixed = QvRenderContext_setRegion(context, v[0], v[1], v[2], v[3], QV_REGION_MODE_FIXED);
        if (fixed != 0) {
            QvPropertyList_destroy(list);
            drop_screen(r.engine, context);
            return fixed;
        }
    }
    // Room is added ten at a time. If that fails, the old array is still in r.screens and is freed
    // with the reader.
    if (r.screenCount == r.screenCapacity) {
        uint32_t capacity = r.screenCapacity + 10;
        auto* grown = static_cast<QvRenderContext**>(qvRealloc(r.screens, sizeof(QvRenderContext*) * capacity));
        if (grown == nullptr) {
            QvPropertyList_destroy(list);
            drop_screen(r.engine, context);
            return QV_ERR_MEMORY;
        }
        r.screens = grown;
        r.screenCapacity = capacity;
    }
    r.screens[r.screenCount++] = context;
    // From now on the chunk table answers for the context: a later failure gives it back through
    // QvChunkTable_destroyObjects.
    e->object = context;
    // The first screen becomes the engine's context if it has none yet, and what was waiting for a
    // context is applied then.
    if (r.engine->renderContext == nullptr) {
        r.engine->renderContext = context;
        QvEngine_applyWaitingToContext(r.engine);
    }
    // One list is kept, so the list of the screen made before this one goes. Destroying null on
    // the first screen does nothing.
    QvPropertyList_destroy(r.lastScreenProperties);
    r.lastScreenProperties = list;
    return 0;
}

// Bits for one pixel of a format; 0 stands for a format that is not taken, which make_bitmap
// refuses.
uint32_t bits_of(uint8_t format) {
    switch (format) {
    case 1: case 2: case 9: return 32;
    case 3: case 4: case 10: case 11: case 13: return 16;
    case 5: return 8;
    case 6: return 4;
    default: return 0;
    }
}

// Checks the sizes, unpacks the pixels if they are packed, and copies them into a new texture. The
// texture does not refer to the image afterwards, so the unpacked buffer is freed before
// returning.
int32_t make_bitmap(Reader&, QvChunkEntry* e) {
    if (e->length < 20) return kReaderFail;
    const uint8_t* rec = e->record;
    uint16_t w = ByteOrder_ReadLE16(rec + 8), h = ByteOrder_ReadLE16(rec + 10);
    uint8_t storage = rec[12], format = rec[13];
    uint32_t stored = ByteOrder_ReadLE32(rec + 16);
    if ((storage & 0x80) != 0) return QV_ERR_RESERVED;
    if ((storage & 0x7C) != 0) return kReaderFail;
    uint32_t bits = bits_of(format);
    if (bits == 0 || (format == 6 && (w % 4) != 0)) return kReaderFail;
    // Worked out in 64 bits so that large sizes cannot wrap before the limit is tested. 256 by 128
    // pixels at 32 bits make 131072 bytes; 64 by 32 in format 6 make 1024.
    uint64_t unpacked = format == 6 ? static_cast<uint64_t>(w) * h / 2 : static_cast<uint64_t>(w) * h * bits / 8;
    if (unpacked == 0 || unpacked > QV_MAX_UNPACKED) return kReaderFail;
    // The length was found to be at least 20 above, so the subtraction cannot go below zero.
    if (stored > e->length - 20) return kReaderFail;
    const uint8_t* pixels = rec + 20;
    uint8_t* buffer = nullptr;
    if ((storage & 0x03) != 0) {
        if ((storage & 0x01) != 0) return kReaderFail;  // method 1 is not supported
        buffer = static_cast<uint8_t*>(qvDataBuffer_alloc(static_cast<size_t>(unpacked)));
        if (buffer == nullptr) return QV_ERR_MEMORY;
        PORT_FlushRange(pixels, stored);
        PORT_FlushRange(buffer, static_cast<size_t>(unpacked));
        if (PORT_Decompress(pixels, static_cast<int32_t>(stored), buffer, static_cast<int32_t>(unpacked)) != 0) {
            qvDataBuffer_free(buffer);
            return kReaderFail;
        }
        pixels = buffer;
    } else if (stored < unpacked) {
        return kReaderFail;
    }
    auto* image = static_cast<QvTextureSurface*>(qvCalloc(1, sizeof(QvTextureSurface)));
    int32_t rc = image != nullptr ? QvTextureSurface_create(image, w, h, format) : QV_ERR_MEMORY;
    if (rc == 0) rc = QvSurface_lockBits(&image->base);
    if (rc != 0) {
        if (image != nullptr) QvTextureSurface_release(image);
        qvFree(image);
        qvDataBuffer_free(buffer);
        // Failures other than lack of memory are reported as a plain reader failure.
        return rc == QV_ERR_MEMORY ? QV_ERR_MEMORY : kReaderFail;
    }
    // Rows are stored bottom-up: the last row of the image comes first, so the copy walks
    // the source upwards from its last row.
    auto row = static_cast<int32_t>(format == 6 ? w / 2u : static_cast<size_t>(w) * bits / 8);
    // With 4 rows of 256 bytes the source starts at byte 768 and the step is -256, so the copy
    // ends at byte 0. For raw pixels this reads straight from the image.
    QvTextureSurface_writePixels(image, 0, 0, -row, format, pixels + static_cast<size_t>(row) * (h - 1), w << 4, h << 4);
    QvSurface_unlockBits(&image->base);
    qvDataBuffer_free(buffer);
    e->object = image;
    return 0;
}

// Makes a holder that says where the movie's data is: inside the chunk, or in an entry of the
// engine's resource set. Nothing is copied. A movie that no parameters record names is refused.
int32_t make_movie(Reader& r, QvChunkEntry* e) {
    if (!named_by_parameters(r, ByteOrder_ReadLE16(e->record + 2))) return kReaderFail;
    auto* holder = static_cast<QvMovieHolder*>(qvCalloc(1, sizeof(QvMovieHolder)));
    if (holder == nullptr) return QV_ERR_MEMORY;
    Cursor c = chunk_cursor(e, 8);
    int32_t rc = 0;
    if (r.minor < 14) {
        uint32_t length = c.u32();
        // c.ok comes first: it proves that the record has 12 bytes, without which the subtraction
        // would wrap.
        if (!c.ok || length > e->length - 12) rc = kReaderFail;
        else *holder = QvMovieHolder{length, e->record + 12, 0, nullptr, 0};
    } else {
        uint16_t source = c.u16();
        c.u16();
        uint32_t word = c.u32();
        if (!c.ok) rc = kReaderFail;
        else if ((source & 1) == 0) {
            if (word > e->length - 16) rc = kReaderFail;
            else *holder = QvMovieHolder{word, e->record + 16, 0, nullptr, 0};
        } else if (r.engine->resourceSet == nullptr || word >= QvResourceSet_count(r.engine->resourceSet)) {
            rc = kReaderFail;
        } else {
            *holder = QvMovieHolder{0, nullptr, 1, r.engine->resourceSet, word};
        }
    }
    if (rc != 0) {
        qvFree(holder);
        return rc;
    }
    e->object = holder;
    return 0;
}

// The object of a layer chunk. It refers to the context without owning it.
struct LayerObject {
    QvRenderContext* context;
    uint16_t id;
};

// Adds the layer to its screen's context, or to the engine's current one when the load makes no
// screens. The object is made even if there is no context.
int32_t make_layer(Reader& r, QvChunkEntry* e) {
    if (e->length < 16) return kReaderFail;
    uint16_t screen = ByteOrder_ReadLE16(e->record + 8);
    uint16_t number = ByteOrder_ReadLE16(e->record + 10);
    uint8_t option = e->record[12];
    QvRenderContext* context = nullptr;
    if (r.wantScreens) {
        void* object = nullptr;
        int32_t rc = QvChunkTable_getObject(r.chunks, screen, 0, &object);
        if (rc != 0) return rc;
        context = static_cast<QvRenderContext*>(object);
    } else {
        context = r.engine->renderContext;
    }
    auto* layer = static_cast<LayerObject*>(qvCalloc(1, sizeof(LayerObject)));
    if (layer == nullptr) return QV_ERR_MEMORY;
    layer->context = context;
    // The scenario's level fills the upper byte, which keeps the layers of different levels apart:
    // level 2 and number 5 give 0x0205.
    layer->id = static_cast<uint16_t>((r.scenario->level << 8) | (number & 0xFF));
    if (context != nullptr) QvRenderContext_addLayer(context, layer->id, option);
    e->object = layer;
    return 0;
}

int32_t make_strings(Reader& r, QvChunkEntry* e) {
    if (r.strings != nullptr) return 0;  // the first string table serves the scenario
    Cursor c = chunk_cursor(e, 8);
    uint32_t count = c.u32();
    // A string takes at least its closing zero, so there cannot be more strings than bytes. This
    // also bounds the memory asked for below.
    if (!c.ok || count > e->length - 12) return kReaderFail;
    auto** table = static_cast<const char**>(qvCalloc(count != 0 ? count : 1, sizeof(const char*)));
    if (table == nullptr) return QV_ERR_MEMORY;
    const uint8_t* p = e->record + 12;
    const uint8_t* end = e->record + e->length;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        if (nul == nullptr) {
            qvFree(table);
            return kReaderFail;
        }
        // The table is allocated but the texts stay in the image, so it is useless once the image
        // is gone.
        table[i] = reinterpret_cast<const char*>(p);
        p = nul + 1;
    }
    r.strings = table;
    r.stringCount = count;
    return 0;
}

// ---- loading -------------------------------------------------------------------------------------------

// Reads a whole scenario file into an aligned buffer the reader owns.
int32_t QvScenarioReader_loadFile(Reader& r, const char* path) {
    if (path == nullptr) return QV_ERR_ARGUMENT;
    struct stat st {};
    // Empty and oversized files are refused before the file is opened, and the size then fits in
    // 32 bits.
    if (posix::stat(path, &st) != 0 || st.st_size <= 0 || st.st_size > static_cast<off_t>(QV_ARENA_MAX_REQUEST)) return kReaderFail;
    int fd = posix::open(path, O_RDONLY);
    if (fd < 0) return kReaderFail;
    auto n = static_cast<uint32_t>(st.st_size);
    auto* buffer = static_cast<uint8_t*>(qvDataBuffer_alloc(n));
    if (buffer == nullptr) {
        posix::close(fd);
        return QV_ERR_MEMORY;
    }
    ssize_t got = posix::read(fd, buffer, n);
    posix::close(fd);
    // The file is read with one call, and a short read counts as a failure. The descriptor is
    // closed before the test, so both ways out are covered.
    if (got != static_cast<ssize_t>(n)) {
        qvDataBuffer_free(buffer);
        return kReaderFail;
    }
    r.image = buffer;
    r.size = n;
    r.ownsImage = true;
    return 0;
}

// A scenario image the caller owns (it must outlive the scenario).
int32_t QvScenarioReader_setMemory(Reader& r, const void* image, uint32_t size) {
    if (image == nullptr || size == 0) return QV_ERR_ARGUMENT;
    r.image = static_cast<uint8_t*>(const_cast<void*>(image));
    r.size = size;
    r.ownsImage = false;
    return 0;
}

// Checks the fixed header and sets the format switches the rest of the parse depends on. The size
// is tested before each group of fields is read: 4 bytes for the mark, 20 for the basic header and
// 28 for the longer one used from minor 12.
int32_t reader_check_header(Reader& r) {
    const uint8_t* h = r.image;
    if (r.size < 4 || h[0] != 'Q' || h[1] != 'V' || h[2] != 'F') return QV_ERR_NOT_A_SCENARIO;
    if (h[3] == 'F') return QV_ERR_BIG_ENDIAN;
    if (h[3] != 'f') return QV_ERR_NOT_A_SCENARIO;
    if (r.size < 20) return QV_ERR_SIZE;
    uint16_t major = ByteOrder_ReadLE16(h + 4);
    r.minor = ByteOrder_ReadLE16(h + 6);
    if (major != 1 || r.minor >= 15) return QV_ERR_VERSION;
    // The header states the length of the whole image, and a difference either way is refused, so
    // a cut-off file stops here.
    if (ByteOrder_ReadLE32(h + 12) != r.size) return QV_ERR_SIZE;
    r.flags = ByteOrder_ReadLE32(h + 8);
    // Flag bits outside 0x1FE are refused rather than ignored.
    if ((r.flags & ~0x1FEu) != 0) return kReaderFail;
    if ((r.flags & 0x02) != 0) return QV_ERR_FLAG;
    r.oldFormat = r.minor <= 5;
    r.longHeader = r.minor >= 12;
    r.packed = (r.flags & 0x20) != 0;
    if (r.longHeader && r.size < 28) return QV_ERR_SIZE;
    return 0;
}

// Replaces the image with an unpacked one: the 28 header bytes, then the body, so the chunks start
// at 28 as in a file that was not compressed. Must run before any pointer into the image is kept.
int32_t unpack_body(Reader& r) {
    if (r.size < 36) return QV_ERR_SIZE;
    uint16_t method = ByteOrder_ReadLE16(r.image + 28);
    uint32_t unpacked = ByteOrder_ReadLE32(r.image + 32);
    if (method != 2 || unpacked == 0 || unpacked > QV_MAX_UNPACKED) return kReaderFail;  // method 1 and others: not supported
    auto* image = static_cast<uint8_t*>(qvDataBuffer_alloc(28 + unpacked));
    if (image == nullptr) return QV_ERR_MEMORY;
    std::memcpy(image, r.image, 28);
    // The compressed flag is cleared in the new image here and in r.flags below, so neither claims
    // a compressed body any more.
    ByteOrder_WriteLE32(image + 8, r.flags & ~0x40u);
    PORT_FlushRange(r.image + 36, r.size - 36);
    PORT_FlushRange(image + 28, unpacked);
    if (PORT_Decompress(r.image + 36, static_cast<int32_t>(r.size - 36), image + 28, static_cast<int32_t>(unpacked)) != 0) {
        qvDataBuffer_free(image);
        return kReaderFail;
    }
    // An image of the caller is left alone. Either way the new one belongs to the reader.
    if (r.ownsImage) qvDataBuffer_free(r.image);
    r.image = image;
    r.size = 28 + unpacked;
    r.ownsImage = true;
    r.flags &= ~0x40u;
    return 0;
}

// Works in three steps: a scan that checks the chunk bounds and finds the action code, a pass that
// makes the chunk objects, and the building of the tree from the last chunk. What has been made by
// the time of a failure stays in the Reader for QvScenarioReader_release.
int32_t QvScenarioReader_parse(Reader& r) {
    if (r.image == nullptr) return QV_ERR_FAILED;
    int32_t rc = reader_check_header(r);
    if (rc != 0) return rc;
    // The flag counts for minor 14; in other minors the body is read as it stands.
    if (r.minor == 14 && (r.flags & 0x40) != 0) {
        rc = unpack_body(r);
        if (rc != 0) return rc;
    }
    uint32_t count = ByteOrder_ReadLE32(r.image + 16);
    // The limit keeps chunk numbers within 16 bits, the width in which records refer to each
    // other.
    if (count == 0 || count > 0xFFFF) return QV_ERR_SIZE;
    // The movie parameters' index follows the entries (index_movie_parameters).
    r.chunks = static_cast<QvChunkTable*>(
        qvCalloc(1, sizeof(QvChunkTable) + sizeof(QvChunkEntry) * count + sizeof(const uint8_t*) * (count + 1u)));
    if (r.chunks == nullptr) return QV_ERR_MEMORY;
    r.chunks->capacity = static_cast<uint16_t>(count);
    uint32_t offset = r.longHeader ? 28 : 20;
    for (uint32_t i = 0; i < count; ++i) {
        if (offset + 8 > r.size) return QV_ERR_SIZE;
        const uint8_t* rec = r.image + offset;
        uint32_t length = ByteOrder_ReadLE32(rec + 4);
        // The length includes the 8-byte header. Comparing with what is left, instead of adding to
        // offset, avoids a wrap for huge lengths; and at least 8 bytes per chunk keeps the scan
        // moving.
        if (length < 8 || length > r.size - offset) return QV_ERR_SIZE;
        // The count grows with the entries, so after an error the clean-up sees just the ones that
        // were filled.
        QvChunkEntry& e = r.chunks->entry[r.chunks->count++];
        e = QvChunkEntry{rec, nullptr, length, 0};
        switch (ByteOrder_ReadLE16(rec)) {
        case 10:
            // Plain action code and the packed flag exclude each other, as do kinds 20 and 21 and
            // a file without it. At most one action chunk is allowed.
            if (r.packed) return QV_ERR_VERSION;
            if (r.actionRecord != nullptr) return kReaderFail;
            r.actionRecord = rec;
            r.actionLength = length - 8;
            r.actionIndex = ByteOrder_ReadLE16(rec + 2);
            rc = check_action_code(r, rec + 8, rec + length);
            if (rc != 0) return rc;
            break;
        case 20:
            if (!r.packed) return QV_ERR_VERSION;
            if (r.actionRecord != nullptr) return kReaderFail;
            r.actionIndex = ByteOrder_ReadLE16(rec + 2);
            // This replaces the entry's record and length, while offset below still moves on by
            // the length in the file.
            rc = unpack_actions(r, &e);
            if (rc != 0) return rc;
            break;
        case 21:
            if (!r.packed) return QV_ERR_VERSION;
            if (r.pool != nullptr) return kReaderFail;
            r.pool = rec;
            r.poolLength = length - 8;
            break;
        default: break;
        }
        offset += length;
    }
    // Object pass, in file order.
    for (uint32_t i = 0; i < r.chunks->count; ++i) {
        QvChunkEntry* e = &r.chunks->entry[i];
        switch (ByteOrder_ReadLE16(e->record)) {
        case 0: rc = make_screen(r, e); break;
        case 1: rc = make_bitmap(r, e); break;
        case 13: rc = make_movie(r, e); break;
        case 16: rc = make_layer(r, e); break;
        case 17: rc = make_strings(r, e); break;
        case 22: rc = e->length >= 10 ? 0 : kReaderFail; break;
        case 24: rc = kReaderFail; break;
        default: rc = 0; break;
        }
        if (rc != 0) return rc;
    }
    const uint8_t* scene = nullptr;
    // The scene must be the last chunk, with kind 9; its word at offset 14 names the root
    // definition.
    if (QvChunkTable_getRecord(r.chunks, static_cast<int32_t>(count), 9, &scene) != 0) {
        QvChunkEntry* last = entry_of(r, static_cast<int32_t>(count));
        return last == nullptr ? QV_ERR_ARGUMENT : QV_ERR_CHUNK;
    }
    if (r.chunks->entry[count - 1].length < 16) return kReaderFail;
    QvChunkEntry* def = nullptr;
    rc = record_of(r, ByteOrder_ReadLE16(scene + 14), 7, &def);
    if (rc != 0) return rc;
    if (def->length < 14) return kReaderFail;
    const uint8_t* d = def->record;
    uint16_t n = ByteOrder_ReadLE16(d + 12);
    // The same layout as for a clip inside the tree, so the handler table again starts on a 4-byte
    // boundary.
    size_t table = 14u + 2u * n + ((n & 1u) == 0 ? 2u : 0u);
    if (table > def->length || ((n & 1u) == 0 && ByteOrder_ReadLE16(d + 14 + 2 * n) != 0)) return kReaderFail;
    const uint8_t* handlers = nullptr;
    bool owned = false;
    uint32_t bytes = 0;
    rc = read_handlers(r, d + table, d + def->length, true, &handlers, &owned, &bytes);
    if (rc != 0) return rc;
    // The root gets no name, no property list and no definition words. Once it is in r.root, a
    // failure deletes it along with its children.
    r.root = QvEngineObject_create(QV_KIND_CLIP, nullptr);
    if (r.root == nullptr) {
        if (owned) qvFree(const_cast<uint8_t*>(handlers));
        return QV_ERR_MEMORY;
    }
    r.root->handlers = handlers;
    r.root->chunk = scene;
    if (owned) r.root->flags |= QV_OBJ_OWNS_HANDLERS;
    rc = check_names(r, ByteOrder_ReadLE16(d + 10), n);
    if (rc == 0) rc = build_children(r, r.root, ByteOrder_ReadLE16(d + 10), n, d + 14, 0);
    return rc;
}

// Frees what the reader still holds: after a failure all it built, else only its own lists.
void QvScenarioReader_release(Reader& r, bool failed) {
    if (failed) {
        // The tree goes before the chunk table and the image goes last, because objects, property
        // lists and chunk records point into what is freed after them.
        if (r.root != nullptr) QvEngineObject_delete(r.root);
        if (r.chunks != nullptr) {
            QvChunkTable_destroyObjects(r.chunks, r.engine, r.scenario);
            qvFree(r.chunks);
        }
        if (r.ownsActions) qvDataBuffer_free(const_cast<uint8_t*>(r.actionRecord));
        qvFree(r.strings);
        QvPropertyList_destroy(r.lastScreenProperties);
        if (r.ownsImage) qvDataBuffer_free(r.image);
    }
    qvFree(r.instructions);
    // Just the array goes; the contexts in it belong to the chunk entries.
    qvFree(r.screens);
    qvFree(r.movieParameters);
    r.movieParameters = nullptr;
}

// The first parameters record of each movie chunk number up to the count, in the room the
// table was made with after its entries, once the parse has put every entry in place.
void index_movie_parameters(QvChunkTable* t) {
    auto* index = reinterpret_cast<const uint8_t**>(&t->entry[t->capacity]);
    // The counter is wider than the table's count on purpose: a file may have 65535 chunks, and a
    // 16-bit counter would never get past that number.
    for (uint32_t i = 0; i <= t->count; ++i) index[i] = nullptr;
    for (uint16_t i = 0; i < t->count; ++i) {
        const QvChunkEntry& e = t->entry[i];
        uint16_t named = e.length >= 16 ? ByteOrder_ReadLE16(e.record + 10) : 0;
        if (ByteOrder_ReadLE16(e.record) == 19 && e.length >= 16 && named <= t->count && index[named] == nullptr) index[named] = e.record;
    }
    // Tells QvChunkTable_findMovieParameters that the index can be used; before this it walks the
    // entries.
    t->reserved |= QV_CHUNKS_MOVIE_INDEX;
}

}  // namespace

namespace {

void QvScenarioReader_init(Reader& r, QvEngine* engine, QvScenario* scenario, bool wantScreens) {
    r = Reader{};
    r.engine = engine;
    r.scenario = scenario;
    r.wantScreens = wantScreens;
}

// Hands what the parse built over to the scenario: the reader keeps nothing of it.
int32_t QvScenarioReader_takeResult(Reader& r, QvReaderResult* result) {
    if (result == nullptr) return QV_ERR_ARGUMENT;
    // Done on success, when each entry's record has its final place, so the stored pointers stay
    // right.
    index_movie_parameters(r.chunks);
    *result = QvReaderResult{};
    result->chunks = r.chunks;
    result->actionRecord = r.actionRecord;
    result->actionLength = r.actionLength;
    result->pool = r.pool;
    result->poolLength = r.poolLength;
    result->strings = r.strings;
    result->stringCount = r.stringCount;
    result->root = r.root;
    result->image = r.image;
    result->imageLength = r.size;
    result->ownsImage = r.ownsImage;
    result->sceneRecord = r.chunks->entry[r.chunks->count - 1].record;
    result->lastScreenProperties = r.lastScreenProperties;
    result->headerFlags = r.flags;
    result->minor = r.minor;
    result->ownsActions = r.ownsActions;
    const uint8_t* def = nullptr;
    // The parse has looked up this same chunk already, so the result is not tested again.
    QvChunkTable_getRecord(r.chunks, ByteOrder_ReadLE16(result->sceneRecord + 14), 7, &def);
    result->rootDefinition = def;
    // Clearing the pointers and the owns flags is what moves the ownership:
    // QvScenarioReader_release then finds nothing of the result to free.
    r.chunks = nullptr;
    r.root = nullptr;
    r.strings = nullptr;
    r.lastScreenProperties = nullptr;
    r.image = nullptr;
    r.ownsImage = false;
    r.ownsActions = false;
    return 0;
}

}  // namespace

// A path takes precedence over memory. The scenario is the selected one while the parse runs, and
// the previous selection is restored on success and failure alike. Errors from getting the image
// are returned without a report, and nothing is held at that point.
int32_t QvScenarioReader_run(QvEngine* engine, QvScenario* scenario, const char* path, const void* data, uint32_t length,
                             bool wantScreens, QvReaderResult* result) {
    Reader r;
    QvScenarioReader_init(r, engine, scenario, wantScreens);
    int32_t rc = path != nullptr ? QvScenarioReader_loadFile(r, path) : QvScenarioReader_setMemory(r, data, length);
    if (rc != 0) return rc;
    QvScenario* previous = QvScenario_select(scenario);
    rc = QvScenarioReader_parse(r);
    QvScenario_select(previous);
    if (rc != 0) {
        QvEngine_reportError(engine, rc);
        QvScenarioReader_release(r, true);
        return rc;
    }
    rc = QvScenarioReader_takeResult(r, result);
    QvScenarioReader_release(r, false);
    return rc;
}

// Loads an image as a trial and throws the result away. No screens are made, and level 127 puts
// the layer ids at 0x7F00 to 0x7FFF.
int32_t QvScenarioReader_check(QvEngine* engine, const void* image, uint32_t size) {
    QvScenario scenario{};
    scenario.level = 127;
    QvReaderResult result{};
    int32_t rc = QvScenarioReader_run(engine, &scenario, nullptr, image, size, false, &result);
    if (rc != 0) return rc;
    QvScenario* previous = QvScenario_select(&scenario);
    // The tree and the chunk objects are torn down with the trial scenario selected, as they were
    // built, and the image goes at the end because the records in it are read until then.
    QvEngineObject_delete(result.root);
    QvChunkTable_destroyObjects(result.chunks, engine, &scenario);
    QvScenario_select(previous);
    qvFree(result.chunks);
    if (result.ownsActions) qvDataBuffer_free(const_cast<uint8_t*>(result.actionRecord));
    qvFree(result.strings);
    QvPropertyList_destroy(result.lastScreenProperties);
    if (result.ownsImage) qvDataBuffer_free(result.image);
    return 0;
}

// ---- chunk table -----------------------------------------------------------------------------------

int32_t QvChunkTable_getRecord(const QvChunkTable* t, int32_t index, uint16_t kind, const uint8_t** record) {
    if (index < 0) return QV_ERR_RESERVED;
    if (t == nullptr || index == 0 || index > t->count || t->entry[index - 1].record == nullptr ||
        ByteOrder_ReadLE16(t->entry[index - 1].record) != kind)
        return QV_ERR_CHUNK;
    if (record != nullptr) *record = t->entry[index - 1].record;
    return 0;
}

// Success does not promise an object: for a chunk whose object has not been made, or has been
// destroyed, *object is null.
int32_t QvChunkTable_getObject(const QvChunkTable* t, int32_t index, uint16_t kind, void** object) {
    int32_t rc = QvChunkTable_getRecord(t, index, kind, nullptr);
    if (rc != 0) return rc;
    if (object != nullptr) *object = t->entry[index - 1].object;
    return 0;
}

// Gives the entry whatever its kind, or null for 0, negative and too large numbers.
QvChunkEntry* QvChunkTable_entry(QvChunkTable* t, int32_t index) {
    if (t == nullptr || index <= 0 || index > t->count) return nullptr;
    return &t->entry[index - 1];
}

const uint8_t* QvChunkTable_findMovieParameters(const QvChunkTable* t, uint16_t movieIndex) {
    if (t == nullptr) return nullptr;
    // Each movie entity asks for its parameters as it is made: a walk along the chunks (of
    // thousands) for each was a twentieth of a screen's first show.
    if ((t->reserved & QV_CHUNKS_MOVIE_INDEX) != 0 && movieIndex <= t->count)
        return reinterpret_cast<const uint8_t* const*>(&t->entry[t->capacity])[movieIndex];
    // Used while the load is still running, before the index is marked as ready. The first match
    // wins here too, so both ways agree.
    for (uint16_t i = 0; i < t->count; ++i) {
        const QvChunkEntry& e = t->entry[i];
        if (ByteOrder_ReadLE16(e.record) == 19 && e.length >= 16 && ByteOrder_ReadLE16(e.record + 10) == movieIndex) return e.record;
    }
    return nullptr;
}

// Destroys what the object pass made and clears the entries, but frees neither the table nor the
// records. Safe to repeat is the table afterwards, as entries without an object are skipped.
void QvChunkTable_destroyObjects(QvChunkTable* t, QvEngine* engine, QvScenario*) {
    if (t == nullptr) return;
    QvRenderContext* current = QvEngine_currentRenderContext();
    bool current_seen = false;
    // A context whose pass or notification runs now (a listener of it unloaded the
    // scenario) goes when that is over.
    auto drop_context = [&](QvRenderContext* c) {
        // The engine forgets the context before it is given back, so a callback does not find it
        // there.
        if (engine != nullptr && engine->renderContext == c) engine->renderContext = nullptr;
        if (engine != nullptr) QvRenderContext_giveBack(c, engine->factoryDestroy, engine->factoryUser, engine->factoryArg);
        else QvRenderContext_giveBack(c, nullptr, nullptr, nullptr);
    };
    for (uint16_t i = 0; i < t->count; ++i) {
        QvChunkEntry& e = t->entry[i];
        if (e.object == nullptr) continue;
        switch (ByteOrder_ReadLE16(e.record)) {
        case 0:
            // Left for the end; its entry keeps the pointer until then.
            if (e.object == current) current_seen = true;
            else drop_context(static_cast<QvRenderContext*>(e.object));
            break;
        case 1: {
            auto* image = static_cast<QvTextureSurface*>(e.object);
            for (QvRenderContext* c = QvEngine_firstContext(); c != nullptr; c = c->nextRegistered)
                if (c->background == image) c->background = nullptr;  // a screen of another scenario showed it
            QvTextureSurface_release(image);
            qvFree(image);
            break;
        }
        case 13: {
            auto* holder = static_cast<QvMovieHolder*>(e.object);
            // Data is returned to the resource set if it was fetched from there. Data inside a
            // chunk belongs to the image.
            if (holder->source == 1 && holder->data != nullptr) QvResourceSet_release(holder->set, holder->entry, holder->data);
            qvFree(holder);
            break;
        }
        case 16: qvFree(e.object); break;
        default: break;
        }
        if (ByteOrder_ReadLE16(e.record) != 0 || e.object != current) e.object = nullptr;
    }
    if (current_seen) {
        for (uint16_t i = 0; i < t->count; ++i)
            if (t->entry[i].object == current) t->entry[i].object = nullptr;
        // The entries are cleared first, so the table no longer names the context when it is given
        // back.
        drop_context(current);
    }
}

// Restores the textures of the bitmap chunks and stops at the first error, which it returns. The
// camera is ended on that way too, but only if it was begun here.
int32_t QvChunkTable_reloadImages(QvChunkTable* t) {
    if (t == nullptr) return 0;
    // The textures go to the renderer context of the current screen, as when they were made.
    QvRenderContext* current = QvEngine_currentRenderContext();
    bool begun = current != nullptr && QvCamera_begin(&current->camera) == 0;
    int32_t rc = 0;
    for (uint16_t i = 0; i < t->count && rc == 0; ++i) {
        const QvChunkEntry& e = t->entry[i];
        if (e.object != nullptr && ByteOrder_ReadLE16(e.record) == 1) rc = QvTextureSurface_restore(static_cast<QvTextureSurface*>(e.object));
    }
    if (begun) QvCamera_end(&current->camera);
    return rc;
}

// Finds the context and layer a chunk number stands for. Number 0 or no scenario is a success with
// no context and layer 0; a screen chunk gives its context and layer 0.
int32_t QvChunkTable_layerOf(QvEngine* engine, QvScenario* scenario, uint16_t index, QvRenderContext** context,
                             uint16_t* layer) {
    *context = nullptr;
    *layer = 0;
    if (index == 0 || scenario == nullptr) return 0;
    QvChunkEntry* e = QvChunkTable_entry(scenario->chunks, index);
    if (e == nullptr) return QV_ERR_CHUNK;
    switch (ByteOrder_ReadLE16(e->record)) {
    case 0: *context = static_cast<QvRenderContext*>(e->object); return 0;
    case 16: {
        auto* l = static_cast<LayerObject*>(e->object);
        *context = engine != nullptr && engine->renderContext != nullptr ? engine->renderContext : (l != nullptr ? l->context : nullptr);
        *layer = l != nullptr ? l->id : static_cast<uint16_t>((scenario->level << 8) | (ByteOrder_ReadLE16(e->record + 10) & 0xFF));
        return 0;
    }
    default: return QV_ERR_FAILED;
    }
}

// ---- movie content ------------------------------------------------------------------------------------

namespace {

// Builds the objects for one list of items and, through the child offsets, for the lists inside
// it. Offsets count from base for lists and from the start of the movie's data for names. Children
// made before a failure stay with the owner.
int32_t realise_list(QvScenario* s, const QvMovieHolder* holder, const uint8_t* base, const uint8_t* list,
                     const uint8_t* end, QvEngineObject* owner, uint32_t depth) {
    if (depth > kMaxDepth) return kReaderFail;
    if (list < base || list + 4 > end) return kReaderFail;
    uint16_t count = ByteOrder_ReadLE16(list);
    const uint8_t* p = list + 4;
    QvEngineObject* last = nullptr;
    for (uint16_t i = 0; i < count; ++i) {
        if (p + 4 > end) return kReaderFail;
        uint16_t type = ByteOrder_ReadLE16(p);
        uint8_t flags = p[2];
        if (p[3] != 0) return kReaderFail;
        // An item is 4 bytes long, plus 4 for a child list and 4 for a name, so one with both
        // takes 12.
        p += 4;
        uint32_t childList = 0, nameOffset = 0;
        if ((flags & 1) != 0) {
            if (p + 4 > end) return kReaderFail;
            childList = ByteOrder_ReadLE32(p);
            p += 4;
        }
        if ((flags & 2) != 0) {
            if (p + 4 > end) return kReaderFail;
            nameOffset = ByteOrder_ReadLE32(p);
            p += 4;
        }
        const uint8_t* name = nullptr;
        if ((flags & 2) != 0) {
            // Names lie in the movie's data, so a movie whose data has not been fetched cannot
            // have its named items built.
            if (holder->data == nullptr || nameOffset >= holder->length) return kReaderFail;
            const uint8_t* text = holder->data + nameOffset;
            size_t room = holder->length - nameOffset;
            // The search stops after 256 bytes. A name without an end in that room counts as 256
            // long and is refused, since the length has to fit in one byte; an empty name is
            // refused too.
            const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(text, 0, room < 256 ? room : 256));
            size_t n = nul != nullptr ? static_cast<size_t>(nul - text) : 256;
            if (n == 0 || n > 255) return kReaderFail;
            // The copy starts with its length, the form object names have in this reader. It is
            // kept with the owner because the child does not exist yet.
            auto* copy = static_cast<uint8_t*>(QvScenario_ownerString(owner, static_cast<uint32_t>(n + 1)));
            if (copy == nullptr) return QV_ERR_MEMORY;
            copy[0] = static_cast<uint8_t>(n);
            std::memcpy(copy + 1, text, n);
            name = copy;
        }
        if (type == 1 || type == 2) {
            QvEngineObject* child = QvEngineObject_create(type == 1 ? QV_KIND_MOVIE2D : QV_KIND_CONTAINER, name);
            if (child == nullptr) return QV_ERR_MEMORY;
            child->index = i;
            append_after(owner, child, &last);
            if ((flags & 1) != 0) {
                int32_t rc = realise_list(s, holder, base, base + childList, end, child, depth + 1);
                if (rc != 0) return rc;
            }
        } else if (count == 1 && owner->kind == QV_KIND_MOVIE2D) {
            if (type == 3) owner->flags |= QV_OBJ_BITMAP;
            if (type == 4) owner->flags |= QV_OBJ_TEXT;
        }
    }
    return 0;
}

}  // namespace

// Builds the objects inside a movie below the given owner. The parameters pointer must be a record
// of this scenario's own table, as its length is found by comparing pointers with the entries.
int32_t QvScenarioReader_realiseMovie(QvScenario* scenario, uint16_t movieIndex, const uint8_t* parameters,
                                      QvEngineObject* owner) {
    if (scenario == nullptr || parameters == nullptr || owner == nullptr) return QV_ERR_ARGUMENT;
    void* object = nullptr;
    int32_t rc = QvChunkTable_getObject(scenario->chunks, movieIndex, 13, &object);
    if (rc != 0) return rc;
    const QvChunkEntry* e = nullptr;
    for (uint16_t i = 0; i < scenario->chunks->count; ++i)
        if (scenario->chunks->entry[i].record == parameters) e = &scenario->chunks->entry[i];
    if (e == nullptr || e->length < 16) return kReaderFail;
    auto* holder = static_cast<QvMovieHolder*>(object);
    // Offsets in the record count from byte 8, and the first list stands at byte 12, that is at
    // offset 4.
    return realise_list(scenario, holder, parameters + 8, parameters + 12, parameters + e->length, owner, 0);
}
