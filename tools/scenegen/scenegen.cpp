/*
 * Turns a text description into the bytes of a scenario file or of a resource file, with the SWF
 * movies that these hold. parse_scene reads the statements into a tree of Item and Program values,
 * keeping the open blocks on a stack, and write_qvf hands that tree to Writer. Writer works depth
 * first, so a chunk's number exists before another chunk names it; strings and program code gather
 * in shared buffers on the way and go into chunks reserved at the start. Movies come from
 * movie_swf or, for a tree of sprites, from NestedWriter. A failure leaves a text in *error and an
 * empty or false result.
 */
#include "tools/scenegen/scenegen.h"

#include "platform/bytes/byte_order.h"
#include "tools/scenegen/swfgen.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

namespace scenegen {

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the low 8 bits of v, so callers may hand over wider values without masking them first.
void put8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
// Overwrites two bytes that are already there, low byte first; the buffer must reach at least at +
// 2. The Append calls grow a buffer, while this and set32 fill in a value that was not known when
// its place was written.
void set16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void set32(Bytes& b, size_t at, uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}
// Pads with zeros until the length counted from `from` is a multiple of four. With from = 2 and a
// size of 7 the record has 5 bytes, so three zeros follow and the size becomes 10, which is
// aligned for the record though not for the buffer.
void pad4(Bytes& b, size_t from = 0) {
    while ((b.size() - from) % 4 != 0) b.push_back(0);
}
// The terminating zero is part of the stored form: readers find the end of a string by it, and no
// length is written.
void put_string(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// Packed numbers (big-endian inside the encoding).
void put_u15(Bytes& b, uint32_t v) {
    // One byte for values below 128, otherwise two with the top bit of the first one set. 300 is
    // 0x12C and becomes 0x81 0x2C. The form holds 15 bits, so the largest value is 32767.
    if (v < 0x80) put8(b, v);
    else {
        put8(b, 0x80 | ((v >> 8) & 0x7F));
        put8(b, v & 0xFF);
    }
}
// The top two bits of the first byte tell how many bytes follow, which leaves 6, 14, 22 or 30 bits
// for the value. 100 does not fit in 6 bits, so it takes one extra byte: 0x40 0x64. Values must
// stay within 30 bits.
void put_u32p(Bytes& b, uint32_t v) {
    int extra = v < (1u << 6) ? 0 : v < (1u << 14) ? 1 : v < (1u << 22) ? 2 : 3;
    put8(b, static_cast<uint32_t>(extra << 6) | ((v >> (8 * extra)) & 0x3F));
    for (int i = extra - 1; i >= 0; --i) put8(b, (v >> (8 * i)) & 0xFF);
}
// The signed twin of put_u32p: the same length prefix, but the value is two's complement in its 6,
// 14, 22 or 30 bits. -1 fits in 6 bits and becomes 0x3F, while 32 no longer does (the range is -32
// to 31) and becomes 0x40 0x20.
void put_s32p(Bytes& b, int32_t v) {
    int extra = 3;
    for (int k = 0; k < 4; ++k) {
        // Half of the range that the current width offers: 32 for 6 bits, 8192 for 14 bits. The
        // first width whose range holds v wins, which gives the shortest form.
        int64_t half = int64_t(1) << (6 + 8 * k - 1);
        if (v >= -half && v < half) {
            extra = k;
            break;
        }
    }
    uint32_t bits = 6 + 8 * extra;
    // Cuts the sign extension off, so that no sign bits run into the two length bits of the first
    // byte.
    uint32_t raw = static_cast<uint32_t>(v) & ((bits == 32 ? 0u : (1u << bits)) - 1u);
    put8(b, static_cast<uint32_t>(extra << 6) | ((raw >> (8 * extra)) & 0x3F));
    for (int i = extra - 1; i >= 0; --i) put8(b, (raw >> (8 * i)) & 0xFF);
}

constexpr uint32_t kPackedEnd = 0x3FFFFFFF;  // the largest end frame the packed form holds

// A chunk's number is its place in Writer::chunks_ plus one and is not stored here; 0 is therefore
// free to mean that there is no chunk.
struct Chunk {
    uint16_t kind = 0;
    Bytes body;  // after the 8-byte head
};

// Makes one file: run() adds to the members without clearing them first, so an object serves a
// single call. The scene is held by reference and must live as long as the writer.
class Writer {
public:
    Writer(const Scene& scene, std::string* error) : scene_(scene), error_(error) {}

    // The order of calls fixes the chunk numbers. The table chunks are reserved empty so that
    // items can name the layer chunk and programs can gather strings and code; fill_fixed gives
    // them their bodies after the last item is written.
    Bytes run() {
        packed_ = scene_.packed;
        // The end frame that means without end. The packed number form has 30 bits, so a packed
        // file uses a smaller value for it.
        end_frame_ = packed_ ? kPackedEnd : 0xFFFFFFFFu;
        // Entry 0 is the empty string; string_index returns 0 for an empty name without searching
        // and starts its search at 1.
        strings_.push_back("");
        // A background texture's bitmap comes first: the screen names it.
        if (scene_.background.kind != Background::None) background_chunk_ = write_background();
        // Without a background this is chunk 1 and with one it is chunk 2, so other chunks must
        // use the member and not a fixed number.
        screen_chunk_ = reserve(0);
        layer_chunk_ = reserve(16);
        strings_chunk_ = reserve(17);
        action_chunk_ = reserve(packed_ ? 20 : 10);
        if (packed_) pool_chunk_ = reserve(21);
        // The programs are compiled while the items are written; the code goes in last.
        uint16_t def = write_clip_definition(scene_.root, true);
        // Writing goes on after a failure and still hands out chunk numbers, so the result is
        // looked at here, before anything is built on it.
        if (!ok_) return {};
        // The scene chunk names the root clip's definition, so it comes after the whole tree has
        // been written.
        uint16_t scene_chunk = add(9);
        Bytes& s = chunks_[scene_chunk - 1].body;
        ByteOrder_AppendLE16(s, scene_.rate);
        ByteOrder_AppendLE16(s, scene_.width);
        ByteOrder_AppendLE16(s, scene_.height);
        ByteOrder_AppendLE16(s, def);
        pad4(s);
        // Strings, code and pool are complete only now; an item written after this call would
        // refer to entries that are not in the tables.
        fill_fixed();
        if (!ok_) return {};
        return assemble();
    }

private:
    // A compressed scene is written as minor version 14 whatever the description says. The header
    // length and the layout of the movie chunks follow from this value, so code here asks minor()
    // and not scene_.minor.
    uint16_t minor() const { return scene_.compressed ? 14 : scene_.minor; }
    // The same as add; the name marks the chunks whose body is filled in by fill_fixed.
    uint16_t reserve(uint16_t kind) { return add(kind); }
    // Returns the new chunk's number, counted from 1. Growing the list may move the chunks in
    // memory, so a reference to a body is taken only after the last add() that comes before its
    // use. Numbers are 16 bits wide, which is why 65535 chunks are the limit.
    uint16_t add(uint16_t kind) {
        chunks_.push_back(Chunk{kind, {}});
        if (chunks_.size() > 0xFFFF) fail("too many chunks");
        return static_cast<uint16_t>(chunks_.size());
    }
    // Keeps the first reason, as later failures are often its consequences. It does not stop the
    // writing; run() tests ok_ and returns an empty result.
    void fail(const std::string& why) {
        if (ok_ && error_ != nullptr) *error_ = why;
        ok_ = false;
    }

    // Gives equal strings one entry, found by a linear search, and adds a string that is not there
    // yet. Numbers never change once given, because compiled instructions already hold them.
    uint16_t string_index(const std::string& s) {
        if (s.empty()) return 0;
        for (size_t i = 1; i < strings_.size(); ++i)
            if (strings_[i] == s) return static_cast<uint16_t>(i);
        strings_.push_back(s);
        return static_cast<uint16_t>(strings_.size() - 1);
    }

    // The packed counterpart for strings that are operands and not targets: the result is a byte
    // offset into the pool, and equal strings share it. Unlike string_index it stores an empty
    // string too, as a single zero byte with an offset of its own.
    uint32_t pool_offset(const std::string& s) {
        auto it = pool_index_.find(s);
        if (it != pool_index_.end()) return it->second;
        uint32_t offset = static_cast<uint32_t>(pool_.size());
        put_string(pool_, s);
        pool_index_[s] = offset;
        return offset;
    }

    // Accepts C notation, so "0x10" is 16 and "010" is 8.
    static bool number(const std::string& s, int64_t* v) {
        if (s.empty()) return false;
        char* end = nullptr;
        long long n = std::strtoll(s.c_str(), &end, 0);
        // The whole text must be used up: "12a" is no number, which makes put_typed store it as a
        // string.
        if (*end != 0) return false;
        *v = n;
        return true;
    }

    // A missing argument fails like a text that is no number. A negative one wraps to 32 bits, so
    // -1 gives 0xFFFFFFFF.
    uint32_t arg_number(const Action& a, size_t i) {
        int64_t v = 0;
        if (i >= a.args.size() || !number(a.args[i], &v)) {
            fail("action " + a.op + ": number expected");
            return 0;
        }
        return static_cast<uint32_t>(v);
    }
    // A missing argument reads as the empty string, and string_index turns that into 0. This is
    // how an action written without a target path gets target 0.
    std::string arg(const Action& a, size_t i) { return i < a.args.size() ? a.args[i] : std::string(); }

    // The text alone decides the type: 3 with a packed number or 6 with a string. Quotes do not
    // help to keep digits a string, since tokens() has already removed them, so "12" in quotes is
    // stored as the number 12.
    void put_typed(Bytes& code, const std::string& value) {
        int64_t v = 0;
        if (number(value, &v)) {
            put8(code, 3);
            put_s32p(code, static_cast<int32_t>(v));
        } else {
            put8(code, 6);
            put_string(code, value);
        }
        pad4(code);
    }

    // Compiles a program; its offset from the body start (unpacked) or the index of its
    // first instruction (packed).
    uint32_t compile(const std::vector<Action>& actions) {
        if (packed_) return compile_packed(actions);
        Bytes& c = code_;
        // Programs lie one after another in code_, which becomes the action chunk's body
        // unchanged; the size before writing is thus the offset that handler tables store.
        uint32_t start = static_cast<uint32_t>(c.size());
        struct Op {
            const char* name;
            uint16_t code;
            int form;  // 0 target, 1 frame+target, 2 label+target, 3 event+target, 4 u32, 5 none
        };
        // The actions that share a regular shape; form says which operands follow the instruction
        // word. Actions with inline strings or typed values of their own are handled in the chain
        // below.
        static const Op ops[] = {
            {"play", 1, 0},     {"stop", 2, 0},       {"goto", 3, 1},      {"gotoplay", 7, 1},  {"gotostop", 8, 1},
            {"label", 9, 2},    {"labelplay", 10, 2}, {"labelstop", 11, 2}, {"show", 12, 0},     {"hide", 13, 0},
            {"post", 5, 3},     {"send", 6, 3},       {"postall", 14, 4},  {"sendall", 15, 4},  {"clear", 16, 5},
            {"fire", 37, 5},    {"trace", 38, 5},     {"modal", 31, 0},    {"unmodal", 32, 5},
        };
        for (const Action& a : actions) {
            const Op* op = nullptr;
            for (const Op& o : ops)
                if (a.op == o.name) op = &o;
            if (op != nullptr) {
                // The target path is the first argument only where it is the sole one; in the
                // other forms a number or a label stands before it.
                size_t path_arg = op->form == 0 ? 0 : 1;
                uint32_t target = op->form == 4 || op->form == 5 ? 0 : string_index(arg(a, path_arg));
                // The low half of the word is the instruction and the high half the target's
                // string index. "gotoplay 5 menu" with "menu" at index 2 becomes the words
                // 0x00020007 and 5.
                ByteOrder_AppendLE32(c, op->code | (target << 16));
                if (op->form == 1 || op->form == 4) ByteOrder_AppendLE32(c, arg_number(a, 0));
                // The event number takes 16 bits; the zero half after it keeps the next
                // instruction on a 4-byte boundary.
                if (op->form == 3) {
                    ByteOrder_AppendLE16(c, arg_number(a, 0));
                    ByteOrder_AppendLE16(c, 0);
                }
                if (op->form == 2) {
                    put_string(c, arg(a, 0));
                    pad4(c);
                }
            } else if (a.op == "fscommand") {
                ByteOrder_AppendLE32(c, 4);
                // Both strings stand back to back, each with its own terminator, and are padded
                // once after the second.
                put_string(c, arg(a, 0));
                put_string(c, arg(a, 1));
                pad4(c);
            } else if (a.op == "param") {
                ByteOrder_AppendLE32(c, 36);
                put_typed(c, arg(a, 0));
            } else if (a.op == "set") {
                // The first argument goes as a string index into the high half of the instruction
                // word and the value follows as a typed operand.
                ByteOrder_AppendLE32(c, 20 | (static_cast<uint32_t>(string_index(arg(a, 0))) << 16));
                put_typed(c, arg(a, 1));
            } else if (a.op == "load") {
                ByteOrder_AppendLE32(c, 39);
                // The string starts directly after the 16-bit number, without padding between
                // them; only the end of the instruction is aligned.
                ByteOrder_AppendLE16(c, arg_number(a, 0));
                put_string(c, arg(a, 1));
                pad4(c);
            } else if (a.op == "unload") {
                ByteOrder_AppendLE32(c, 40);
                put_string(c, arg(a, 0));
                pad4(c);
            } else if (a.op == "timer") {
                ByteOrder_AppendLE32(c, 44);
                ByteOrder_AppendLE16(c, arg_number(a, 0));
                ByteOrder_AppendLE16(c, arg_number(a, 1));
            } else if (a.op == "untimer") {
                ByteOrder_AppendLE32(c, 45);
                ByteOrder_AppendLE16(c, arg_number(a, 0));
                ByteOrder_AppendLE16(c, 0);
            } else if (a.op == "text") {
                // Here the target is the second argument; the first is the text itself, stored
                // inline after the word.
                ByteOrder_AppendLE32(c, 34 | (static_cast<uint32_t>(string_index(arg(a, 1))) << 16));
                put_string(c, arg(a, 0));
                pad4(c);
            } else {
                fail("unknown action " + a.op);
            }
        }
        // A zero word ends the program. Without it, execution would run on into the next program
        // in code_.
        ByteOrder_AppendLE32(c, 0);
        return start;
    }

    uint32_t compile_packed(const std::vector<Action>& actions) {
        // A packed program is named by the index of its first instruction, since instructions
        // differ in length. The end instruction counts as well: after a first program of two
        // actions the next one starts at 3.
        uint32_t first = instruction_count_;
        auto emit = [&](uint32_t op, uint32_t a) {
            // Bit 7 tells whether a target follows, so target 0 costs nothing: "play" alone is
            // 0x01, and with string index 2 it is 0x81 0x02.
            put8(packed_code_, op | (a != 0 ? 0x80 : 0));
            if (a != 0) put_u15(packed_code_, a);
            ++instruction_count_;
            // Adds up the size the code has once unpacked: four bytes an instruction and four more
            // for each operand. "goto 5" with its end comes to 12 although fewer bytes are stored.
            // A new packed action must add its operands here too.
            unpacked_size_ += 4;
        };
        for (const Action& x : actions) {
            uint32_t target = 0;
            if (x.op == "play" || x.op == "stop" || x.op == "show" || x.op == "hide") {
                target = string_index(arg(x, 0));
                emit(x.op == "play" ? 1 : x.op == "stop" ? 2 : x.op == "show" ? 12 : 13, target);
            } else if (x.op == "goto" || x.op == "gotoplay" || x.op == "gotostop") {
                emit(x.op == "goto" ? 3 : x.op == "gotoplay" ? 7 : 8, string_index(arg(x, 1)));
                put_u32p(packed_code_, arg_number(x, 0));
                unpacked_size_ += 4;
            } else if (x.op == "label" || x.op == "labelplay" || x.op == "labelstop") {
                emit(x.op == "label" ? 9 : x.op == "labelplay" ? 10 : 11, string_index(arg(x, 1)));
                // Strings are not stored inline in packed code; the operand is an offset into the
                // pool chunk.
                put_u32p(packed_code_, pool_offset(arg(x, 0)));
                unpacked_size_ += 4;
            } else if (x.op == "fscommand") {
                emit(4, 0);
                put_u32p(packed_code_, pool_offset(arg(x, 0)));
                put_u32p(packed_code_, pool_offset(arg(x, 1)));
                unpacked_size_ += 8;
            } else if (x.op == "post" || x.op == "send") {
                emit(x.op == "post" ? 5 : 6, string_index(arg(x, 1)));
                put_u15(packed_code_, arg_number(x, 0));
                unpacked_size_ += 4;
            } else {
                // Actions such as set, timer and load exist only in the unpacked form, so a packed
                // scene that uses one is refused here.
                fail("action " + x.op + " has no packed form");
            }
        }
        // The end instruction goes through emit so that it is counted in the instruction number
        // and in the unpacked size.
        emit(0, 0);
        return first;
    }

    // The handler table of a clip definition (kind 1) or a handler button (kinds 4, 5).
    Bytes handler_table(const std::vector<Program>& programs, bool clip) {
        // Frames first up to but not including end; where is what compile() returned for the
        // program that runs there.
        struct Range {
            uint32_t first, end, where;
        };
        struct Handler {
            int kind;
            uint32_t key;
            std::vector<Range> ranges;
        };
        std::vector<Handler> handlers;
        std::vector<Range> frame_ranges;
        for (const Program& p : programs) {
            // One program list feeds two tables: a clip's own table takes the frame programs, the
            // button's table takes the rest. The test stands before compile(), so that a program
            // left to the other table is not compiled twice.
            if ((p.kind == 1) != clip) continue;
            uint32_t where = compile(p.actions);
            if (p.kind == 1) {
                // Each listed frame becomes a range of one frame, and they share one compiled
                // program: "on frame 1,5" gives the ranges 1-2 and 5-6 with the same where.
                for (uint32_t f : p.frames) frame_ranges.push_back(Range{f, f + 1, where});
            } else {
                // Release, key and event programs are not bound to a frame, so their range runs
                // from frame 1 to the end value.
                handlers.push_back(Handler{p.kind, p.key, {Range{1, end_frame_, where}}});
            }
        }
        if (!frame_ranges.empty()) {
            // Programs may name their frames in any order, while the table lists the ranges by
            // rising frame.
            std::sort(frame_ranges.begin(), frame_ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
            // All frame programs of a clip become one handler of kind 1 with many ranges, not one
            // handler each.
            handlers.push_back(Handler{1, 0, frame_ranges});
        }
        Bytes t;
        if (!packed_) {
            ByteOrder_AppendLE16(t, static_cast<uint32_t>(handlers.size()));
            ByteOrder_AppendLE16(t, 0);
            for (const Handler& h : handlers) {
                put8(t, static_cast<uint32_t>(h.kind));
                put8(t, 0);
                ByteOrder_AppendLE16(t, h.key);
                ByteOrder_AppendLE16(t, static_cast<uint32_t>(h.ranges.size()));
                ByteOrder_AppendLE16(t, 0);
                for (const Range& r : h.ranges) {
                    ByteOrder_AppendLE32(t, r.first);
                    ByteOrder_AppendLE32(t, r.end);
                    ByteOrder_AppendLE32(t, r.where);
                }
            }
            return t;
        }
        // A packed table starts with the size it has when unpacked: 4 for the head, 8 a handler
        // and 12 a range. One handler with two ranges gives 4 + 8 + 24 = 36. The numbers must
        // follow the unpacked layout written above.
        uint32_t size = 4;
        for (const Handler& h : handlers) size += 8 + 12 * static_cast<uint32_t>(h.ranges.size());
        put_u15(t, size);
        put_u15(t, static_cast<uint32_t>(handlers.size()));
        for (const Handler& h : handlers) {
            put8(t, static_cast<uint32_t>(h.kind));
            // Only key (4) and event (5) handlers carry a key here; the unpacked layout has the
            // field for every kind.
            if (h.kind == 4 || h.kind == 5) put_u15(t, h.key);
            put_u32p(t, static_cast<uint32_t>(h.ranges.size()));
            for (const Range& r : h.ranges) {
                put_u32p(t, r.first);
                put_u32p(t, std::min(r.end, kPackedEnd));
                put_u32p(t, r.where);
            }
        }
        pad4(t);
        return t;
    }

    // The object header (a property block without values) and the definition words with
    // one placement record.
    void object_header(Bytes& b, uint32_t flags, uint16_t layer, uint32_t first, uint32_t end) {
        ByteOrder_AppendLE32(b, 0);  // presence mask
        ByteOrder_AppendLE16(b, 1);  // block type 1: present
        ByteOrder_AppendLE16(b, 0);
        for (int i = 0; i < 12; ++i) put8(b, 0);
        ByteOrder_AppendLE32(b, flags);
        ByteOrder_AppendLE16(b, 1);  // placement records
        ByteOrder_AppendLE16(b, layer);
        ByteOrder_AppendLE32(b, first);
        // An item placed without end carries 0xFFFFFFFF, which a packed file must bring down to
        // its own end value. In an unpacked file the minimum changes nothing.
        ByteOrder_AppendLE32(b, std::min(end, end_frame_));
    }

    // Returns 0, the number of no chunk, when no child has a name, so that a clip with nameless
    // children gets no empty table.
    uint16_t name_table(const std::vector<std::string>& names) {
        bool any = false;
        for (const std::string& n : names) any = any || !n.empty();
        if (!any) return 0;
        uint16_t index = add(11);
        Bytes& b = chunks_[index - 1].body;
        uint32_t count = 0;
        for (const std::string& n : names) count += n.empty() ? 0 : 1;
        ByteOrder_AppendLE16(b, count);
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].empty()) continue;
            // The length is stored in one byte, which limits a name to 255 characters.
            if (names[i].size() > 255) fail("name too long: " + names[i]);
            size_t start = b.size();
            put8(b, static_cast<uint32_t>(names[i].size()));
            b.insert(b.end(), names[i].begin(), names[i].end());
            // The padding counts from the start of this record, as the records follow a 2-byte
            // count and are not aligned themselves. "menu" takes its length byte, four letters and
            // three zeros before the index.
            pad4(b, start);
            // The index is the child's place in the clip's child list. Nameless children are
            // skipped in the table but still count, so the third child is 2 even when it is the
            // only one with a name.
            ByteOrder_AppendLE16(b, static_cast<uint32_t>(i));
        }
        // The record (head included) ends on a 4-byte boundary.
        while ((b.size() + 8) % 4 != 0) b.push_back(0);
        return index;
    }

    // Writes a clip's definition (kind 7) with its children; its chunk number.
    uint16_t write_clip_definition(const Item& clip, bool root) {
        // The children are written first because the definition lists their chunk numbers. The
        // same holds for the name table and the handler table below: all of it is ready before the
        // definition's own chunk is added.
        std::vector<uint16_t> children;
        std::vector<std::string> names;
        for (const Item& child : clip.children) {
            children.push_back(write_item(child, root));
            names.push_back(child.name);
        }
        // Programs other than frame programs cannot stand in the clip's table, so a clip that has
        // one gets an extra button to carry them.
        bool events = false;
        for (const Program& p : clip.programs) events = events || p.kind != 1;
        if (events) {
            // The button goes behind the real children and has an empty name, so the children's
            // indices in the name table stay as the description gives them.
            children.push_back(write_handler_button(clip.programs, root));
            names.push_back("");
        }
        uint16_t names_index = name_table(names);
        Bytes table = handler_table(clip.programs, true);
        uint16_t index = add(7);
        Bytes& b = chunks_[index - 1].body;
        ByteOrder_AppendLE16(b, clip.frames);
        ByteOrder_AppendLE16(b, names_index);
        ByteOrder_AppendLE16(b, static_cast<uint32_t>(children.size()));
        for (uint16_t c : children) ByteOrder_AppendLE16(b, c);
        // Three 16-bit fields and n children take 6 + 2n bytes, a multiple of four only for an odd
        // n. With two children that is 10 bytes, and the extra zero makes 12, so that the handler
        // table starts aligned.
        if (children.size() % 2 == 0) ByteOrder_AppendLE16(b, 0);
        b.insert(b.end(), table.begin(), table.end());
        pad4(b);
        return index;
    }

    // Carries a clip's event and key programs. Its definition has an all-zero hit rectangle and no
    // children, so there is nothing in it to see or to hit; it is placed from frame 1 to the end,
    // which keeps the programs reachable on all of the clip's frames.
    uint16_t write_handler_button(const std::vector<Program>& programs, bool under_root) {
        uint16_t def = add(6);
        Bytes& d = chunks_[def - 1].body;
        for (int i = 0; i < 8; ++i) put8(d, 0);
        ByteOrder_AppendLE16(d, 0);  // no name table
        ByteOrder_AppendLE16(d, 0);  // no children
        pad4(d);
        Bytes table = handler_table(programs, false);
        uint16_t index = add(5);
        Bytes& b = chunks_[index - 1].body;
        ByteOrder_AppendLE16(b, 0);
        ByteOrder_AppendLE16(b, def);
        b.insert(b.end(), table.begin(), table.end());
        object_header(b, 0, under_root ? layer_chunk_ : 0, 1, end_frame_);
        return index;
    }

    // Writes everything an item needs and returns the number of the chunk that places it, which is
    // what the parent lists. Direct children of the root clip name the layer chunk; deeper ones
    // carry 0.
    uint16_t write_item(const Item& item, bool under_root) {
        uint16_t layer = under_root ? layer_chunk_ : 0;
        switch (item.kind) {
        case Item::Clip: {
            uint16_t def = write_clip_definition(item, false);
            uint16_t index = add(8);
            Bytes& b = chunks_[index - 1].body;
            ByteOrder_AppendLE16(b, 0);
            ByteOrder_AppendLE16(b, def);
            object_header(b, 0, layer, item.first, item.end);
            return index;
        }
        case Item::Bitmap: {
            uint16_t bitmap = add(1);
            Bytes pixels(static_cast<size_t>(item.width) * item.height * 2);
            // Filler that depends only on the byte's place, so the same description gives the same
            // file each time.
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 1);
            Bytes stored = item.compressed ? deflate_raw(pixels) : pixels;
            Bytes& c = chunks_[bitmap - 1].body;
            ByteOrder_AppendLE16(c, item.width);
            ByteOrder_AppendLE16(c, item.height);
            put8(c, item.compressed ? 0x02 : 0);
            put8(c, 13);
            ByteOrder_AppendLE16(c, 0);
            // The size is that of the stored bytes, after compression; the size of the pixels
            // follows from width and height at two bytes each.
            ByteOrder_AppendLE32(c, static_cast<uint32_t>(stored.size()));
            c.insert(c.end(), stored.begin(), stored.end());
            pad4(c);
            uint16_t index = add(2);
            Bytes& b = chunks_[index - 1].body;
            ByteOrder_AppendLE16(b, 0);
            ByteOrder_AppendLE16(b, bitmap);
            ByteOrder_AppendLE16(b, 0);  // mode
            ByteOrder_AppendLE16(b, 0);
            object_header(b, 0, layer, item.first, item.end);
            return index;
        }
        case Item::Button: return write_button(item, layer);
        case Item::Movie: {
            // The movie's number is taken before its bytes are made. Neither nested_movie nor
            // movie_swf adds chunks, and the body is not referred to until they are done.
            uint16_t movie = add(13);
            Bytes swf, nested;
            if (item.nested) {
                std::string why;
                if (!nested_movie(item, scene_.rate, &swf, &nested, &why)) fail(why);
                if (!item.swf.empty()) swf = item.swf;  // the same sprites, with more in it
            } else {
                swf = movie_swf(item, scene_.rate);
            }
            Bytes& m = chunks_[movie - 1].body;
            // A movie kept in the resource file is only named by its index there; the bytes made
            // above are then not stored in the scenario.
            if (item.resource >= 0) {
                if (minor() < 14) fail("a movie in the resource file needs minor version 14");
                ByteOrder_AppendLE16(m, 1);
                ByteOrder_AppendLE16(m, 0);
                ByteOrder_AppendLE32(m, static_cast<uint32_t>(item.resource));
            } else {
                // From minor version 14 on, a word in front of the body tells an embedded movie
                // (0) from one in the resource file (1). Older files start with the size at once.
                if (minor() >= 14) {
                    ByteOrder_AppendLE16(m, 0);
                    ByteOrder_AppendLE16(m, 0);
                }
                ByteOrder_AppendLE32(m, static_cast<uint32_t>(swf.size()));
                m.insert(m.end(), swf.begin(), swf.end());
            }
            pad4(m);
            uint16_t parameters = add(19);
            Bytes& p = chunks_[parameters - 1].body;
            ByteOrder_AppendLE16(p, 0);
            ByteOrder_AppendLE16(p, movie);
            if (item.nested) {
                // The list follows the four bytes just written. write_list adds 4 to its offsets
                // for exactly these bytes, so nothing may be put between them.
                p.insert(p.end(), nested.begin(), nested.end());
            } else {
                ByteOrder_AppendLE16(p, item.text || item.bitmap ? 1 : 0);  // character list: entries
                ByteOrder_AppendLE16(p, 0);                                 // placement entries after the list
            }
            if (!item.nested && (item.text || item.bitmap)) {
                // Text wins when an item asks for both, which matches movie_swf: it tests text
                // first and then makes no bitmap.
                ByteOrder_AppendLE16(p, item.text ? 4 : 3);  // a text or bitmap character
                put8(p, 0);
                put8(p, 0);
            }
            pad4(p);
            uint16_t index = add(12);
            Bytes& b = chunks_[index - 1].body;
            ByteOrder_AppendLE16(b, 0);
            ByteOrder_AppendLE16(b, movie);
            ByteOrder_AppendLE16(b, 0);
            ByteOrder_AppendLE16(b, 0);
            if (item.hasPosition) {
                // A property block with the 2-D position (mask 0x01 with 0x08), in pixels.
                ByteOrder_AppendLE32(b, 0x09);
                // This block repeats object_header with two values in between, so a change to the
                // fields there has to be made here and in write_button as well.
                ByteOrder_AppendLE16(b, 1);
                ByteOrder_AppendLE16(b, 0);
                for (int i = 0; i < 12; ++i) put8(b, 0);
                ByteOrder_AppendLE32(b, static_cast<uint32_t>(item.x));
                ByteOrder_AppendLE32(b, static_cast<uint32_t>(item.y));
                ByteOrder_AppendLE32(b, (item.always ? 0x01u : 0u) | (item.graphics ? 0x02u : 0u));
                ByteOrder_AppendLE16(b, 1);
                ByteOrder_AppendLE16(b, layer);
                ByteOrder_AppendLE32(b, item.first);
                ByteOrder_AppendLE32(b, std::min(item.end, end_frame_));
            } else {
                object_header(b, (item.always ? 0x01u : 0u) | (item.graphics ? 0x02u : 0u), layer, item.first, item.end);
            }
            return index;
        }
        }
        return 0;
    }

    // The screen's property block: the clear colour (0x10000) and the background texture
    // (0x20000), or no values.
    void screen_properties(Bytes& s) {
        // Each mask bit announces a value, and the values follow in the order of the bits: first
        // the four colour bytes, then the background's chunk number.
        uint32_t mask = (scene_.hasClear ? 0x10000u : 0u) | (background_chunk_ != 0 ? 0x20000u : 0u);
        ByteOrder_AppendLE32(s, mask);
        if (mask == 0) {
            // With no values the block type is 0 and the twelve bytes after it are left out.
            ByteOrder_AppendLE16(s, 0);
            ByteOrder_AppendLE16(s, 0);
            return;
        }
        ByteOrder_AppendLE16(s, 1);
        ByteOrder_AppendLE16(s, 0);
        for (int i = 0; i < 12; ++i) put8(s, 0);
        if (scene_.hasClear)
            for (uint8_t c : scene_.clear) put8(s, c);
        if (background_chunk_ != 0) ByteOrder_AppendLE32(s, background_chunk_);
    }

    // A bitmap chunk (format 13, rows stored bottom-up) of the background texture.
    uint16_t write_background() {
        std::vector<uint16_t> pixels = background_pixels(scene_);
        Bytes raw;
        // Counts down from the last row; the test comes before the decrement, so a height of 2
        // gives rows 1 and 0 and a height of 0 gives none.
        for (uint32_t row = scene_.height; row-- > 0;)
            for (uint32_t x = 0; x < scene_.width; ++x) ByteOrder_AppendLE16(raw, pixels[static_cast<size_t>(row) * scene_.width + x]);
        bool packed = scene_.background.compressed;
        Bytes stored = packed ? deflate_raw(raw) : raw;
        uint16_t index = add(1);
        Bytes& c = chunks_[index - 1].body;
        ByteOrder_AppendLE16(c, scene_.width);
        ByteOrder_AppendLE16(c, scene_.height);
        put8(c, packed ? 0x02 : 0);
        put8(c, 13);
        ByteOrder_AppendLE16(c, 0);
        ByteOrder_AppendLE32(c, static_cast<uint32_t>(stored.size()));
        c.insert(c.end(), stored.begin(), stored.end());
        pad4(c);
        return index;
    }

    // A button child: a definition without children whose bytes 8-15 hold the hit
    // rectangle, its release programs, and a 3-D translation that puts its origin on the
    // rectangle's top left corner (world units of 16 pixels from the screen's centre, y up).
    uint16_t write_button(const Item& item, uint16_t layer) {
        uint16_t def = add(6);
        Bytes& d = chunks_[def - 1].body;
        ByteOrder_AppendLE16(d, item.width);
        ByteOrder_AppendLE16(d, item.height);
        ByteOrder_AppendLE16(d, 0);
        ByteOrder_AppendLE16(d, 0);
        ByteOrder_AppendLE16(d, 0);  // no name table
        ByteOrder_AppendLE16(d, 0);  // no children
        pad4(d);
        Bytes table = handler_table(item.programs, false);
        uint16_t index = add(5);
        Bytes& b = chunks_[index - 1].body;
        ByteOrder_AppendLE16(b, 0);
        ByteOrder_AppendLE16(b, def);
        b.insert(b.end(), table.begin(), table.end());
        ByteOrder_AppendLE32(b, 0x01);  // presence mask: 3-D translation
        ByteOrder_AppendLE16(b, 1);
        ByteOrder_AppendLE16(b, 0);
        for (int i = 0; i < 12; ++i) put8(b, 0);
        // One pixel is 4096 and a world unit of 16 pixels thus 65536, a 16.16 fixed-point 1.0. On
        // a screen 640 wide, x = 336 lies 16 pixels right of the centre and gives 65536.
        ByteOrder_AppendLE32(b, static_cast<uint32_t>((item.x - scene_.width / 2) * 4096));
        // The subtraction is turned round because y grows downwards in the description and upwards
        // in the world: on a screen 480 high, y = 224 gives +65536.
        ByteOrder_AppendLE32(b, static_cast<uint32_t>((scene_.height / 2 - item.y) * 4096));
        ByteOrder_AppendLE32(b, 0);
        ByteOrder_AppendLE32(b, 0);  // definition flags
        ByteOrder_AppendLE16(b, 1);  // placement records
        ByteOrder_AppendLE16(b, layer);
        ByteOrder_AppendLE32(b, item.first);
        ByteOrder_AppendLE32(b, std::min(item.end, end_frame_));
        return index;
    }

    // Fills the reserved chunks. It adds no chunk itself, so the references taken here stay valid
    // beside each other.
    void fill_fixed() {
        Bytes& s = chunks_[screen_chunk_ - 1].body;
        ByteOrder_AppendLE16(s, scene_.width);
        ByteOrder_AppendLE16(s, scene_.height);
        ByteOrder_AppendLE16(s, 0);
        ByteOrder_AppendLE16(s, 0);
        screen_properties(s);
        Bytes& l = chunks_[layer_chunk_ - 1].body;  // layer 1 on the screen, drawn
        ByteOrder_AppendLE16(l, screen_chunk_);
        ByteOrder_AppendLE16(l, 1);
        put8(l, 1);
        put8(l, 0);
        ByteOrder_AppendLE16(l, 0);
        Bytes& t = chunks_[strings_chunk_ - 1].body;
        // The count includes the empty string at index 0, so it is at least 1 and the stored order
        // gives the indices that the code uses.
        ByteOrder_AppendLE32(t, static_cast<uint32_t>(strings_.size()));
        for (const std::string& str : strings_) put_string(t, str);
        pad4(t);
        Bytes& a = chunks_[action_chunk_ - 1].body;
        if (packed_) {
            // The stored size is the unpacked one: the instructions as counted by compile_packed
            // and 8 bytes for the head.
            uint32_t size = 8 + unpacked_size_;
            put_u32p(a, size);
            put_u15(a, instruction_count_);
            a.insert(a.end(), packed_code_.begin(), packed_code_.end());
            pad4(a);
            Bytes& pool = chunks_[pool_chunk_ - 1].body;
            pool.insert(pool.end(), pool_.begin(), pool_.end());
            // A pool without strings still gets one zero byte, which the padding makes four, so
            // the chunk's body is not empty.
            if (pool.empty()) put8(pool, 0);
            pad4(pool);
        } else {
            a.insert(a.end(), code_.begin(), code_.end());
        }
    }

    Bytes assemble() {
        Bytes body;
        for (size_t i = 0; i < chunks_.size(); ++i) {
            const Chunk& c = chunks_[i];
            ByteOrder_AppendLE16(body, c.kind);
            // The number written must be the one add() returned, so the chunks go out in list
            // order and none may be dropped or moved.
            ByteOrder_AppendLE16(body, static_cast<uint32_t>(i + 1));
            // The length counts the 8-byte head as well as the body.
            ByteOrder_AppendLE32(body, static_cast<uint32_t>(c.body.size() + 8));
            body.insert(body.end(), c.body.begin(), c.body.end());
        }
        // From minor version 12 on, the header repeats rate and screen size and is 28 bytes long
        // instead of 20.
        bool long_header = minor() >= 12;
        uint32_t flags = (packed_ ? 0x20u : 0u) | (scene_.compressed ? 0x40u : 0u);
        Bytes out{'Q', 'V', 'F', 'f'};
        ByteOrder_AppendLE16(out, 1);
        ByteOrder_AppendLE16(out, minor());
        ByteOrder_AppendLE32(out, flags);
        ByteOrder_AppendLE32(out, 0);  // size, below
        ByteOrder_AppendLE32(out, static_cast<uint32_t>(chunks_.size()));
        if (long_header) {
            ByteOrder_AppendLE16(out, 0);
            ByteOrder_AppendLE16(out, scene_.rate);
            ByteOrder_AppendLE16(out, scene_.width);
            ByteOrder_AppendLE16(out, scene_.height);
        }
        if (scene_.compressed) {
            // Only the chunks are compressed; the header stays readable, and the size of the
            // unpacked chunks stands before the stream.
            Bytes packed = deflate_raw(body);
            ByteOrder_AppendLE16(out, 2);
            ByteOrder_AppendLE16(out, 0);
            ByteOrder_AppendLE32(out, static_cast<uint32_t>(body.size()));
            out.insert(out.end(), packed.begin(), packed.end());
        } else {
            out.insert(out.end(), body.begin(), body.end());
        }
        // The file size at offset 12 (after the magic, two version halves and the flags) is the
        // stored length, known only after compression, so it is filled in last.
        set32(out, 12, static_cast<uint32_t>(out.size()));
        return out;
    }

    const Scene& scene_;
    std::string* error_;
    // Once false it stays false, and no file comes out.
    bool ok_ = true;
    // Numbers of the reserved chunks, set by run() before the items are written. For the
    // background, 0 means that the scene has none.
    uint16_t screen_chunk_ = 1, layer_chunk_ = 2, strings_chunk_ = 3, background_chunk_ = 0;
    bool packed_ = false;
    uint32_t end_frame_ = 0xFFFFFFFF;
    std::vector<Chunk> chunks_;
    std::vector<std::string> strings_;
    uint16_t action_chunk_ = 0, pool_chunk_ = 0;
    // The unpacked programs; packed ones go into packed_code_ instead. A scene uses one of the
    // two, as packed_ decides.
    Bytes code_;
    Bytes packed_code_;
    // Instructions written so far, ends included, which is also the index of the next packed
    // program.
    uint32_t instruction_count_ = 0;
    uint32_t unpacked_size_ = 0;
    Bytes pool_;
    std::map<std::string, uint32_t> pool_index_;
};

}  // namespace

// Compresses in a single call; the result can be larger than the input for small or irregular
// data.
std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& data) {
    z_stream z{};
    // Negative window bits ask zlib for a bare deflate stream, without the zlib header and
    // checksum.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for these settings, so one call with Z_FINISH has room to
    // complete and no loop is needed.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A movie that shows nothing and exists for its frames and labels. Labels belong to the frames in
// order; missing or empty ones leave a frame without a label, and surplus ones are ignored.
std::vector<uint8_t> write_swf(uint32_t frames, const std::vector<std::string>& labels, uint16_t width, uint16_t height,
                               uint16_t rate) {
    SwfBuilder swf;
    swf.background(0, 0, 0);
    // Frames are states the drawing layer chooses: each stops, as a level of several frames
    // does (a movie left playing would loop through them and redraw at every step).
    for (uint32_t f = 0; f < frames; ++f) {
        if (f < labels.size() && !labels[f].empty()) swf.label(labels[f]);
        if (frames > 1) swf.actions(SwfBuilder::simple(0x07));
        swf.show_frame();
    }
    // SWF stores the frame rate as 8.8 fixed point, so 30 becomes 0x1E00.
    return swf.finish(width, height, static_cast<uint16_t>(frames), static_cast<uint16_t>(rate << 8), 3);
}

namespace {

// The frames of a digit cell: its labels and the glyph it shows (every label set the
// drawing layer uses: the "_" forms, the "num" forms and the cell names of the playback
// digits). Frame 1 is blank.
struct GlyphFrame {
    const char* label;
    const char* alias;
    const char* glyph;
    const char* other = nullptr;
};
// A row's place is its frame number less one: "_space" is frame 1 and "_0" frame 2. New glyphs
// therefore belong at the end.
constexpr GlyphFrame kGlyphFrames[] = {
    {"_space", "space", ""}, {"_0", "num0", "0"}, {"_1", "num1", "1"}, {"_2", "num2", "2"},  {"_3", "num3", "3"},
    {"_4", "num4", "4"},     {"_5", "num5", "5"}, {"_6", "num6", "6"}, {"_7", "num7", "7"},  {"_8", "num8", "8"},
    {"_9", "num9", "9"},     {"_slash", "slash", "/"}, {"_piliod", "piliod", ".", "dot"}, {"_colon", "colon", ":"},
    {"_minus", "minus", "-"}, {"_plus", "plus", "+"}, {"_f", "f", "F"}, {"_dquot", "double", "\""},
    {"_percent", "per", "%"}, {"_k", "k", "K"}, {"_m", "m", "M"}, {"_g", "g", "G"}, {"_e", "e", "E"},
    {"_empty", "none", ""},
    // Added after the first frames, which keep their numbers: the bulb, the plus-minus sign
    // (Latin-1) of a zero step and the semicolon.
    {"_BULB", "bulb", "B"}, {"_plusminus", "plusminus", "\xB1"}, {"_semicolon", "semicolon", ";"},
};

// DefineText2 of a few glyphs whose advances share the whole cell, so that the text's box (the
// advances' sum by its height) is the cell.
std::vector<uint8_t> cell_text(uint16_t id, uint16_t font, const std::vector<uint16_t>& glyphs, uint16_t w, uint16_t h,
                               uint32_t rgba) {
    std::vector<uint8_t> b;
    ByteOrder_AppendLE16(b, id);
    uint64_t bits = 0;
    int n = 0;
    // Writes the low count bits of v, highest first as SWF packs them, and moves a byte to the
    // output whenever eight have gathered.
    auto put_bits = [&](uint32_t v, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bits = bits << 1 | ((v >> i) & 1u);
            if (++n == 8) {
                b.push_back(static_cast<uint8_t>(bits));
                bits = 0;
                n = 0;
            }
        }
    };
    // Fills the last byte with zero bits. It has to run before a whole byte is pushed directly, or
    // that byte would land ahead of the waiting bits.
    auto flush = [&]() {
        if (n > 0) put_bits(0, 8 - n);
    };
    put_bits(16, 5);  // the bounds, 16 bits a value
    // Left, right, top and bottom in twips, 20 to a pixel. SWF reads them as signed 16-bit values,
    // so a cell may be up to 1638 pixels wide or high.
    for (uint32_t v : {0u, w * 20u, 0u, h * 20u}) put_bits(v, 16);
    flush();
    b.push_back(0);  // the identity matrix
    b.push_back(8);  // glyph bits
    b.push_back(16);  // advance bits
    b.push_back(0x8C);  // font and colour
    ByteOrder_AppendLE16(b, font);
    // The colour's bytes go out from the top one down: red, green, blue, alpha.
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(rgba >> shift));
    ByteOrder_AppendLE16(b, h * 20u);
    b.push_back(static_cast<uint8_t>(glyphs.size()));
    const uint32_t cell = w * 20u, count = static_cast<uint32_t>(glyphs.size());
    for (uint32_t i = 0; i < count; ++i) {
        put_bits(glyphs[i], 8);
        // The last glyph takes what the division leaves, so that the advances add up to the cell
        // exactly. A cell of 18 pixels is 360 twips: seven glyphs get 51 each and the last one 54.
        put_bits(cell / count + (i + 1 == count ? cell % count : 0), 16);
    }
    flush();
    // A zero byte ends the list of text records.
    b.push_back(0);
    return b;
}
std::vector<uint8_t> cell_text(uint16_t id, uint16_t font, uint16_t glyph, uint16_t w, uint16_t h, uint32_t rgba) {
    return cell_text(id, font, std::vector<uint16_t>{glyph}, w, h, rgba);
}

// A digit cell: a font of the printable codes, one static text a glyph, and one frame a
// glyph that shows it, carrying both of its labels.
std::vector<uint8_t> glyph_swf(uint16_t w, uint16_t h, uint16_t rate) {
    SwfBuilder swf;
    swf.background(0, 0, 0);
    std::vector<uint16_t> codes;
    // The printable ASCII codes become glyphs 0 to 94, and the plus-minus sign added after them
    // becomes glyph 95.
    for (uint16_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
    codes.push_back(0xB1);
    swf.font_info(1, "Sans", codes, false);
    // The font is character 1, so the texts start at 2.
    uint16_t id = 2;
    uint16_t frames = 0;
    for (const GlyphFrame& g : kGlyphFrames) {
        swf.label(g.label);
        swf.label(g.alias);
        if (g.other != nullptr) swf.label(g.other);
        // Depth 1 is cleared before the next glyph goes there. The display list carries over from
        // frame to frame, so without this the old glyph would stay.
        if (frames > 0) swf.remove(1);
        if (*g.glyph != 0) {
            // The step through uint8_t matters for 0xB1: where char is signed, a direct cast would
            // give 0xFFB1, which is not in the font.
            auto code = static_cast<uint16_t>(static_cast<uint8_t>(*g.glyph));
            // Texts name glyphs by their place in the font and not by code: '0' is 0x30 and
            // becomes 16.
            auto glyph = static_cast<uint16_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
            swf.raw_tag(33, cell_text(id, 1, glyph, w, h, 0xFFFFFFFF));
            swf.place(1, id++);
        }
        swf.actions(SwfBuilder::simple(0x07));  // a cell stays on the glyph it was sent to
        swf.show_frame();
        ++frames;
    }
    return swf.finish(w, h, frames, static_cast<uint16_t>(rate << 8), 5);
}

// The placeholder lines of a text movie w x h: one line of spaces (glyphs 10 pixels apart)
// in the font's height; a font lower than the stage gets a second line at the stage's foot,
// so that the text's box, which the player takes from its lines, is the whole stage and holds
// as many lines of the font as fit.
std::vector<SwfBuilder::TextLine> placeholder_lines(const Item& item, uint16_t w, uint16_t h) {
    SwfBuilder::TextLine line;
    // Glyph 0 is the space, as the font's codes start at 0x20. A stage 64 wide gets six of them,
    // and a stage under 10 pixels still gets one.
    line.glyphs.assign(std::max<size_t>(1, w / 10u), 0);
    std::vector<SwfBuilder::TextLine> lines{line};
    if (item.fontHeight != 0 && item.fontHeight < h) {
        line.hasY = true;
        // With a stage 32 high and a font of 12 the second line starts at 20 and ends at the
        // stage's foot.
        line.y = h - item.fontHeight;
        lines.push_back(line);
    }
    return lines;
}

uint16_t font_height(const Item& item, uint16_t h) { return item.fontHeight != 0 ? item.fontHeight : h; }

}  // namespace

// Picks the movie in order of precedence: bytes supplied with the item, a digit cell, an empty
// movie of labelled frames, and last one with a rectangle, a text or a bitmap.
std::vector<uint8_t> movie_swf(const Item& item, uint16_t rate) {
    if (!item.swf.empty()) return item.swf;
    if (item.glyphs) return glyph_swf(item.stageWidth != 0 ? item.stageWidth : 18, item.stageHeight != 0 ? item.stageHeight : 28, rate);
    uint16_t w = item.stageWidth != 0 ? item.stageWidth : 64, h = item.stageHeight != 0 ? item.stageHeight : 32;
    if (!item.hasRect && !item.text && !item.bitmap) return write_swf(item.frames, item.labels, w, h, rate);
    SwfBuilder swf;
    swf.background(0, 0, 0);
    // Depths are given in drawing order: the rectangle comes first and so lies under the text or
    // the bitmap.
    uint16_t depth = 1;
    if (item.hasRect) {
        swf.rect_shape(1, 0, 0, w, h, item.rectColour);
        swf.place(depth++, 1);
    }
    if (item.text) {
        // A static text of spaces as wide as the stage (glyphs 10 pixels apart) and as high,
        // white, in a font of the printable ASCII codes: what the drawing layer writes over.
        std::vector<uint16_t> codes;
        for (uint16_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
        swf.font_info(2, "Sans", codes, false);
        swf.text_box(3, 2, font_height(item, h), 0xFFFFFFFF, placeholder_lines(item, w, h), 100,
                     item.fontHeight != 0 ? h : 20);
        swf.place(depth++, 3);
    } else if (item.bitmap) {
        // A clear bitmap of the stage's size shown by a shape: what bitmap properties replace.
        swf.bitmap(4, w, h, std::vector<uint16_t>(static_cast<size_t>(w) * h, 0), 0);
        swf.bitmap_shape(5, 4, w, h, {});
        swf.place(depth++, 5);
    }
    // Everything was placed before the first frame ended and is not removed, so all frames show
    // the same; they differ in their labels alone.
    for (uint32_t f = 0; f < item.frames; ++f) {
        if (f < item.labels.size() && !item.labels[f].empty()) swf.label(item.labels[f]);
        if (item.frames > 1) swf.actions(SwfBuilder::simple(0x07));
        swf.show_frame();
    }
    return swf.finish(w, h, static_cast<uint16_t>(item.frames), static_cast<uint16_t>(rate << 8), 5);
}

namespace {

// One sprite level of a nested movie: the characters it shows itself (rectangles a frame
// or one text) and its children, each a sprite of its own.
struct SpriteNode {
    // One node for each item of the tree. The pointer refers to the caller's Item, which must stay
    // in place until the lists are written. children keeps the item's order, because depths and
    // list entries are counted from it.
    const Item* item = nullptr;
    uint16_t id = 0;                       // the sprite's character (0: the movie itself)
    std::vector<uint16_t> frameShapes;     // the rectangle shown on each frame, 0 none
    uint16_t textId = 0;
    std::vector<SpriteNode> children;
};

constexpr uint16_t kNestedFont = 1;
// The longest mark a sprite shows (one glyph record holds at most 255 glyphs; an icon's label
// is a word or two).
constexpr size_t kMarkLength = 16;
constexpr uint16_t kOwnDepth = 1;        // the level's rectangle or text
constexpr uint16_t kFirstChildDepth = 3;  // child i at kFirstChildDepth + i

// Builds a movie of nested sprites and the character list that describes it. define() makes the
// characters from the leaves up, write_body() lays out a level's frames, and write_list() runs
// last because it looks up the sprite names in the finished bytes.
class NestedWriter {
public:
    NestedWriter(uint16_t rate, std::string* error) : rate_(rate), error_(error) {}

    bool run(const Item& item, Bytes* swf, Bytes* list) {
        root_.item = &item;
        std::vector<uint16_t> codes;
        for (uint16_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
        out_.background(0, 0, 0);
        out_.font_info(kNestedFont, "Sans", codes, false);
        if (!define(&root_, true)) return false;
        // The top level is the movie's main timeline, so its frames go straight into the output
        // and it gets no sprite character.
        write_body(root_, &out_);
        uint16_t w = item.stageWidth != 0 ? item.stageWidth : 64, h = item.stageHeight != 0 ? item.stageHeight : 32;
        *swf = out_.finish(w, h, static_cast<uint16_t>(frames(item)), static_cast<uint16_t>(rate_ << 8), 5);
        list->clear();
        // The offsets in the list point into *swf, so the list has to be made again whenever the
        // movie's bytes change.
        return write_list(root_, *swf, list) == 0 && error_->empty();
    }

private:
    static uint32_t frames(const Item& it) { return it.frames != 0 ? it.frames : 1; }
    // The frames [first, end) a child is placed on. A child placed on no frame (an id's
    // placeholder) is an empty sprite on every frame: its object must exist, and its name
    // stands only in the tag that places it.
    static void placed(const Item& c, uint32_t* first, uint32_t* end) {
        *first = std::max<uint32_t>(1, c.first);
        *end = c.end;
        // "place 3 3" covers no frame under the half-open rule and is turned into frames 1 to the
        // end. Both write_body and write_list ask this function, so that movie and list agree.
        if (*first >= *end) {
            *first = 1;
            *end = 0xFFFFFFFFu;
        }
    }

    // Returns false so that a caller can report and leave in one statement. The pointer must not
    // be null; nested_movie passes a string of its own.
    bool fail(const std::string& why) {
        *error_ = why;
        return false;
    }

    // Defines the node's characters and its children's sprites (children first: a sprite
    // may only place what is defined before it).
    bool define(SpriteNode* n, bool top) {
        const Item& it = *n->item;
        // These checks apply to the top item as well as to its children, since define() runs for
        // every level.
        if (it.kind == Item::Bitmap || it.kind == Item::Button) return fail("a nested movie holds no " + it.name);
        if (!it.programs.empty()) return fail("a sprite has no programs: " + it.name);
        if (it.bitmap) return fail("a nested movie has no bitmap sprites: " + it.name);
        uint16_t w = it.stageWidth != 0 ? it.stageWidth : 64, h = it.stageHeight != 0 ? it.stageHeight : 32;
        if (it.text) {
            if (!it.children.empty() || it.hasRect || !it.frameColours.empty())
                return fail("a text sprite shows only its text: " + it.name);
            // Fonts, shapes, texts and sprites share one number space in a SWF, so all of them
            // draw from next_.
            n->textId = next_++;
            out_.text_box(n->textId, kNestedFont, font_height(it, h), 0xFFFFFFFF, placeholder_lines(it, w, h), w, h);
        }
        // The bar's width is divided by the number of frames less one, which is why a single frame
        // is refused.
        if (it.bar && (!it.hasRect || frames(it) < 2 || !it.frameColours.empty()))
            return fail("a bar is one rectangle over two frames or more: " + it.name);
        if (!it.frameMarks.empty()) {
            if (it.text || it.hasRect || !it.frameColours.empty() || it.bar)
                return fail("a sprite of marks shows only its marks: " + it.name);
            // One static text a mark, the stage's height, white (the drawing layer colours
            // it).
            std::map<std::string, uint16_t> texts;
            for (uint32_t f = 0; f < frames(it); ++f) {
                // When there are fewer marks than frames, the last mark stands for the remaining
                // ones.
                const std::string& mark = it.frameMarks[std::min<size_t>(f, it.frameMarks.size() - 1)];
                // Frames with the same mark share one text character.
                auto found = texts.find(mark);
                if (found == texts.end()) {
                    uint16_t id = next_++;
                    std::vector<uint16_t> glyphs;
                    // A mark's characters must be printable ASCII, since the glyph number is the
                    // code less 0x20; item_options refuses others.
                    for (char c : mark) glyphs.push_back(static_cast<uint16_t>(c - 0x20));
                    out_.raw_tag(33, cell_text(id, kNestedFont, glyphs, w, h, 0xFFFFFFFF));
                    found = texts.emplace(mark, id).first;
                    // A mark is kept among the frame shapes but is a text; this record lets
                    // write_list give it the right type.
                    markTexts_.push_back(id);
                }
                n->frameShapes.push_back(found->second);
            }
        }
        // Shapes by colour and width.
        std::map<std::pair<uint32_t, uint32_t>, uint16_t> shapes;
        // Skipped for a sprite of marks, whose frame list is already full. In the other cases
        // exactly one entry a frame is added, as write_body reads the list by frame number.
        for (uint32_t f = 0; f < frames(it) && it.frameMarks.empty(); ++f) {
            // Colour 0 stands for no rectangle, so a frame can be left empty by giving it 0.
            uint32_t colour = it.hasRect ? it.rectColour : 0;
            if (!it.frameColours.empty()) colour = it.frameColours[std::min<size_t>(f, it.frameColours.size() - 1)];
            // The bar grows evenly from nothing to the full width: 100 pixels over five frames
            // give 0, 25, 50, 75 and 100. The first frame has width 0 and thus no shape.
            uint32_t width = it.bar ? f * w / (frames(it) - 1) : w;
            uint16_t shape = 0;
            if (colour != 0 && width != 0) {
                auto found = shapes.find({colour, width});
                if (found == shapes.end()) {
                    shape = next_++;
                    out_.rect_shape(shape, 0, 0, static_cast<int32_t>(width), h, colour);
                    shapes[{colour, width}] = shape;
                } else {
                    shape = found->second;
                }
            }
            n->frameShapes.push_back(shape);
        }
        for (const Item& c : it.children) {
            SpriteNode child;
            child.item = &c;
            if (!define(&child, false)) return false;
            n->children.push_back(std::move(child));
        }
        if (!top) {
            // The number is taken after the children have theirs, so a sprite's character number
            // is higher than those of the sprites it places.
            n->id = next_++;
            SwfBuilder b;
            write_body(*n, &b);
            out_.sprite(n->id, static_cast<uint16_t>(frames(it)), b);
        }
        return true;
    }

    // The level's frames: its own characters, its children placed and removed, its labels.
    static void write_body(const SpriteNode& n, SwfBuilder* out) {
        const Item& it = *n.item;
        SwfBuilder& b = *out;
        uint16_t shown = 0;
        for (uint32_t f = 1; f <= frames(it); ++f) {
            if (f == 1 && n.textId != 0) b.place(kOwnDepth, n.textId);
            uint16_t shape = n.frameShapes[f - 1];
            // With the over option the level's own picture goes one depth above its last child;
            // otherwise it lies below all of them.
            uint16_t own = it.over ? static_cast<uint16_t>(kFirstChildDepth + n.children.size()) : kOwnDepth;
            // The display list persists between frames, so tags are needed only where the shape
            // changes. The old one is removed first because both use the same depth.
            if (shape != shown) {
                if (shown != 0) b.remove(own);
                if (shape != 0) b.place(own, shape);
                shown = shape;
            }
            for (size_t i = 0; i < n.children.size(); ++i) {
                const SpriteNode& c = n.children[i];
                uint32_t first = 0, end = 0;
                placed(*c.item, &first, &end);
                uint16_t depth = static_cast<uint16_t>(kFirstChildDepth + i);
                // The end frame is the first one without the child: "place 2 4" places it on frame
                // 2 and removes it on frame 4, so it is seen on 2 and 3.
                if (f == end) b.remove(depth);
                if (f == first) {
                    SwfBuilder::Matrix m;
                    m.tx = c.item->x;
                    m.ty = c.item->y;
                    // The instance name is written into this tag, and write_list later searches
                    // the movie's bytes for it.
                    b.place(depth, c.id, m, c.item->name);
                }
            }
            if (f - 1 < it.labels.size() && !it.labels[f - 1].empty()) b.label(it.labels[f - 1]);
            // A level of several frames is a set of states: it rests on each until sent to another.
            if (frames(it) > 1) b.actions(SwfBuilder::simple(0x07));
            b.show_frame();
        }
    }

    // A level's character list: {u16 items, u16 placements, items, placements}; an item is
    // {u16 type, u8 flags, u8 0, [u32 its own list], [u32 its name in the SWF]} with type 1 a
    // sprite, 4 a text and 0 a shape; a placement {u16 item, u16 character, u32 first, u32
    // end}. Offsets count from the parameter chunk's body, whose first four bytes precede
    // `list`. Returns 0, or 1 when a name is not in the SWF.
    int32_t write_list(const SpriteNode& n, const Bytes& swf, Bytes* list) {
        struct Entry {
            uint16_t type;
            const SpriteNode* child;
            uint16_t character;
        };
        std::vector<Entry> entries;
        // The children come first, so entry i is child i and the offsets to patch can be matched
        // by counting.
        for (const SpriteNode& c : n.children) entries.push_back({1, &c, c.id});
        if (n.textId != 0) entries.push_back({4, nullptr, n.textId});
        std::vector<uint16_t> seen;
        // A shape shown on several frames is listed once, in the order of first use.
        for (uint16_t s : n.frameShapes)
            if (s != 0 && std::find(seen.begin(), seen.end(), s) == seen.end()) {
                seen.push_back(s);
                bool mark = std::find(markTexts_.begin(), markTexts_.end(), s) != markTexts_.end();
                entries.push_back({static_cast<uint16_t>(mark ? 4 : 0), nullptr, s});
            }
        ByteOrder_AppendLE16(*list, static_cast<uint32_t>(entries.size()));
        // There is one placement for each item, so both counts are equal.
        ByteOrder_AppendLE16(*list, static_cast<uint32_t>(entries.size()));
        std::vector<size_t> patches;
        for (const Entry& e : entries) {
            ByteOrder_AppendLE16(*list, e.type);
            put8(*list, e.child != nullptr ? 0x03 : 0x00);
            put8(*list, 0);
            if (e.child != nullptr) {
                // The place of the child's own list is not known yet; its position is kept and
                // filled in below.
                patches.push_back(list->size());
                ByteOrder_AppendLE32(*list, 0);
                std::string name = e.child->item->name;
                Bytes key(name.begin(), name.end());
                // The terminator belongs to the key, so that "menu" is not found at the start of
                // "menu2".
                key.push_back(0);
                auto at = std::search(swf.begin(), swf.end(), key.begin(), key.end());
                // An empty name must be refused separately: its key would be a lone zero byte,
                // which the search finds almost anywhere.
                if (name.empty() || at == swf.end()) {
                    *error_ = "no name in the movie for a sprite: " + name;
                    return 1;
                }
                ByteOrder_AppendLE32(*list, static_cast<uint32_t>(at - swf.begin()));
            }
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            // The level's own characters are listed for all frames, even if a rectangle is shown
            // on some of them only.
            uint32_t first = 1, end = 0xFFFFFFFFu;
            if (e.child != nullptr) placed(*e.child->item, &first, &end);
            ByteOrder_AppendLE16(*list, static_cast<uint32_t>(i));
            ByteOrder_AppendLE16(*list, e.character);
            ByteOrder_AppendLE32(*list, first);
            ByteOrder_AppendLE32(*list, end);
        }
        size_t k = 0;
        for (const SpriteNode& c : n.children) {
            // Set just before the recursion, when the list's end is where the child's list will
            // begin. A top level with one child and no shapes takes 4 + 12 + 12 = 28 bytes, so the
            // child's offset is 28 + 4 = 32.
            set32(*list, patches[k++], static_cast<uint32_t>(list->size() + 4));
            if (write_list(c, swf, list) != 0) return 1;
        }
        return 0;
    }

    uint16_t rate_;
    std::string* error_;
    SwfBuilder out_;
    SpriteNode root_;
    // The first free character number; 1 belongs to the font.
    uint16_t next_ = 2;
    std::vector<uint16_t> markTexts_;  // the characters that are marks (texts in the list)
};

}  // namespace

bool nested_movie(const Item& item, uint16_t rate, std::vector<uint8_t>* swf, std::vector<uint8_t>* list,
                  std::string* error) {
    // A string of its own lets the caller pass a null error and gives run() an empty text to test
    // at the end.
    std::string why;
    NestedWriter writer(rate, &why);
    if (writer.run(item, swf, list)) return true;
    if (error != nullptr) *error = why.empty() ? "nested movie" : why;
    return false;
}

// An empty result means failure, with the first reason in *error if that is not null.
std::vector<uint8_t> write_qvf(const Scene& scene, std::string* error) { return Writer(scene, error).run(); }

std::vector<uint8_t> write_rsf(const ResourceFile& resources, std::string* error) {
    if (resources.items.empty()) {
        if (error != nullptr) *error = "a resource file needs an item";
        return {};
    }
    Bytes entries;
    std::vector<uint32_t> offsets;
    for (const ResourceItem& item : resources.items) {
        // Offsets count from the start of the entries and not of the file. Each entry is padded to
        // four bytes at its end, so the offsets stay aligned.
        offsets.push_back(static_cast<uint32_t>(entries.size()));
        size_t start = entries.size();
        Bytes stored = item.compressed ? deflate_raw(item.data) : item.data;
        put8(entries, item.type);
        put8(entries, item.compressed ? 1 : 0);
        ByteOrder_AppendLE16(entries, 0);
        ByteOrder_AppendLE32(entries, static_cast<uint32_t>(stored.size()));
        // A compressed item has a longer head: a byte 2 and the unpacked size as a packed number.
        // The padding after it makes the data start on a 4-byte boundary whatever length that
        // number takes.
        if (item.compressed) {
            put8(entries, 2);
            put_u32p(entries, static_cast<uint32_t>(item.data.size()));
        }
        pad4(entries, start);
        entries.insert(entries.end(), stored.begin(), stored.end());
        pad4(entries, start);
    }
    Bytes out{'R', 'S', 'F', 'f'};
    ByteOrder_AppendLE16(out, 1);
    ByteOrder_AppendLE16(out, 0);
    ByteOrder_AppendLE32(out, 0);
    ByteOrder_AppendLE32(out, 0);
    ByteOrder_AppendLE32(out, static_cast<uint32_t>(resources.items.size()));
    for (uint32_t o : offsets) ByteOrder_AppendLE32(out, o);
    out.insert(out.end(), entries.begin(), entries.end());
    // As in Writer::assemble, the total size stands at offset 12 and is filled in when the length
    // is known.
    set32(out, 12, static_cast<uint32_t>(out.size()));
    return out;
}

// ---- descriptions ----------------------------------------------------------------------------------

namespace {

std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        // A comment starts only where a word could start: "a#b" is one word, and a # in quotes is
        // text.
        if (line[i] == '#') break;
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string t;
        // Quotes keep spaces and allow an empty word. There are no escapes within them, and a
        // quote that is not closed runs to the end of the line.
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') t += line[i++];
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) t += line[i++];
        }
        out.push_back(t);
    }
    return out;
}

// Empty parts between separators are kept, a trailing one is not: "a,,b" gives three parts, "a,"
// gives one and an empty text none. Lists of labels rely on this to leave a frame without a label.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

// Clears *ok on a bad number and does not set it, so one flag can collect the results of many
// calls; the caller starts it as true.
uint32_t to_u32(const std::string& s, bool* ok) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // A minus sign is refused, as strtoull wraps it beyond 32 bits. A negative coordinate is
    // written as its 32-bit pattern: 0xFFFFFFFB is stored as -5.
    if (s.empty() || *end != 0 || v > 0xFFFFFFFFull) *ok = false;
    return static_cast<uint32_t>(v);
}

// Options after an item's head: place A B, compressed, text, always, labels x,y, resource I.
bool item_options(const std::vector<std::string>& t, size_t from, Item* item, std::string* why) {
    bool ok = true;
    for (size_t i = from; i < t.size(); ++i) {
        // The length test is part of the match: an option without its operands falls through to
        // the last branch and is reported as unknown.
        if (t[i] == "place" && i + 2 < t.size()) {
            item->first = to_u32(t[i + 1], &ok);
            item->end = to_u32(t[i + 2], &ok);
            i += 2;
        } else if (t[i] == "frames" && i + 1 < t.size()) {
            item->frames = to_u32(t[++i], &ok);
        } else if (t[i] == "labels" && i + 1 < t.size()) {
            item->labels = split(t[++i], ',');
        } else if (t[i] == "resource" && i + 1 < t.size()) {
            item->resource = static_cast<int32_t>(to_u32(t[++i], &ok));
        } else if (t[i] == "compressed") {
            item->compressed = true;
        } else if (t[i] == "text") {
            item->text = true;
        } else if (t[i] == "bitmap") {
            item->bitmap = true;
        } else if (t[i] == "always") {
            item->always = true;
        } else if (t[i] == "movie" && item->kind == Item::Clip) {
            // Turns a clip into a movie whose children become sprites. parse_scene still opens a
            // block for it, because it goes by the statement's word and not by the kind.
            item->kind = Item::Movie;
            item->nested = true;
        } else if (t[i] == "over") {
            item->over = true;
        } else if (t[i] == "bar") {
            item->bar = true;
        } else if (t[i] == "marks" && i + 1 < t.size()) {
            item->frameMarks = split(t[++i], ',');
            // A mark is a short label of printable characters (spaces within it, in quotes).
            for (const std::string& m : item->frameMarks) {
                ok = ok && !m.empty() && m.size() <= kMarkLength && m.front() != ' ' && m.back() != ' ';
                for (char c : m) ok = ok && c >= 0x20 && c < 0x7F;
            }
        } else if (t[i] == "rects" && i + 1 < t.size()) {
            // Colours are appended, so a second rects option extends the list, while a second
            // labels option replaces the first.
            for (const std::string& c : split(t[++i], ',')) item->frameColours.push_back(to_u32(c, &ok));
        } else if (t[i] == "graphics") {
            item->graphics = true;
        } else if (t[i] == "glyphs") {
            item->glyphs = true;
        } else if (t[i] == "font" && i + 1 < t.size()) {
            item->fontHeight = static_cast<uint16_t>(to_u32(t[++i], &ok));
        } else if (t[i] == "stage" && i + 2 < t.size()) {
            item->stageWidth = static_cast<uint16_t>(to_u32(t[i + 1], &ok));
            item->stageHeight = static_cast<uint16_t>(to_u32(t[i + 2], &ok));
            i += 2;
        } else if (t[i] == "rect" && i + 1 < t.size()) {
            item->hasRect = true;
            item->rectColour = to_u32(t[++i], &ok);
        } else if (t[i] == "at" && i + 2 < t.size()) {
            item->hasPosition = true;
            item->x = static_cast<int32_t>(to_u32(t[i + 1], &ok));
            item->y = static_cast<int32_t>(to_u32(t[i + 2], &ok));
            i += 2;
        } else {
            *why = "unknown option " + t[i];
            return false;
        }
    }
    // Bad numbers are reported after all options have been read; the item may then be partly
    // filled and is not to be used.
    if (!ok) *why = "bad number";
    return ok;
}

// background frame|bars|checker [COLOUR [SIZE | COLOUR2 SIZE]] [compressed]
bool background_options(const std::vector<std::string>& t, Background* b, std::string* why) {
    bool ok = true;
    size_t i = 2;
    if (t[1] == "frame") b->kind = Background::Frame;
    else if (t[1] == "bars") b->kind = Background::Bars;
    else if (t[1] == "checker") b->kind = Background::Checker;
    else {
        *why = "background frame|bars|checker";
        return false;
    }
    std::vector<uint32_t> numbers;
    for (; i < t.size(); ++i) {
        if (t[i] == "compressed") b->compressed = true;
        else numbers.push_back(to_u32(t[i], &ok));
    }
    if (!ok || numbers.size() > 3) {
        *why = "bad background";
        return false;
    }
    if (!numbers.empty()) b->colour = static_cast<uint16_t>(numbers[0]);
    // Only a checker with three numbers has a second colour; with two, the second number is the
    // size for every kind. "checker 0xFFFF 8" sets the colour and the size and leaves colour2 as
    // it was.
    if (b->kind == Background::Checker && numbers.size() == 3) {
        b->colour2 = static_cast<uint16_t>(numbers[1]);
        b->size = numbers[2];
    } else if (numbers.size() >= 2) {
        b->size = numbers[1];
    }
    // background_pixels divides by the size, so 0 must not get through.
    if (b->size == 0) b->size = 1;
    return true;
}

}  // namespace

// Row 0 of the result is the top of the screen; write_background turns the rows round when it
// stores them.
std::vector<uint16_t> background_pixels(const Scene& scene) {
    const Background& b = scene.background;
    uint32_t w = scene.width, h = scene.height;
    std::vector<uint16_t> p(static_cast<size_t>(w) * h, 0);
    // Eight bars: white, yellow, cyan, green, magenta, red, blue, black.
    static const uint16_t kBars[8] = {0xFFFF, 0xFF0F, 0x0FFF, 0x0F0F, 0xF0FF, 0xF00F, 0x00FF, 0x000F};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint16_t v = 0;
            switch (b.kind) {
            case Background::Frame:
                // The minimum keeps the unsigned subtraction from wrapping: a border wider than
                // the screen gives 0, and the whole screen is then border.
                v = x < b.size || y < b.size || x >= w - std::min(b.size, w) || y >= h - std::min(b.size, h) ? b.colour : 0;
                break;
            // On a screen 640 wide each bar takes 80 pixels: x = 80 gives 80 * 8 / 640 = 1, and x
            // = 639 gives 7.
            case Background::Bars: v = kBars[std::min<uint32_t>(x * 8 / std::max(w, 1u), 7)]; break;
            case Background::Checker: v = ((x / b.size) + (y / b.size)) % 2 == 0 ? b.colour : b.colour2; break;
            case Background::None: break;
            }
            p[static_cast<size_t>(y) * w + x] = v;
        }
    return p;
}

// The first line with a word on it decides; blank and comment lines before it are passed over, and
// a text without any statement counts as no resource description.
bool is_resource_description(const std::string& text) {
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> t = tokens(line);
        if (!t.empty()) return t[0] == "resource";
    }
    return false;
}

bool parse_scene(const std::string& text, Scene* scene, std::string* error) {
    std::stringstream in(text);
    std::string line;
    int number = 0;
    // Pointers to the open items, innermost last. They stay valid although they point into
    // vectors: a new child is added only to the innermost item, so the vectors that hold the open
    // items do not grow while those are open.
    std::vector<Item*> stack;
    Program* program = nullptr;
    bool root_seen = false;
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> t = tokens(line);
        if (t.empty()) continue;
        bool ok = true;
        const std::string& w = t[0];
        // Inside a program every line up to "end" is an action, even one that starts with a word
        // such as clip. The action names are not checked here; the writer refuses those it does
        // not know.
        if (program != nullptr) {
            if (w == "end") {
                program = nullptr;
                continue;
            }
            program->actions.push_back(Action{w, std::vector<std::string>(t.begin() + 1, t.end())});
            continue;
        }
        if (w == "scenario" && t.size() >= 2) {
            scene->file = t[1];
            for (size_t i = 2; i < t.size(); ++i) {
                if (t[i] == "compressed") scene->compressed = true;
                else if (t[i] == "packed") scene->packed = true;
                else if (t[i] == "minor" && i + 1 < t.size()) scene->minor = static_cast<uint16_t>(to_u32(t[++i], &ok));
                else return fail("unknown scenario option " + t[i]);
            }
        } else if (w == "screen" && t.size() == 3) {
            scene->width = static_cast<uint16_t>(to_u32(t[1], &ok));
            scene->height = static_cast<uint16_t>(to_u32(t[2], &ok));
        } else if (w == "rate" && t.size() == 2) {
            scene->rate = static_cast<uint16_t>(to_u32(t[1], &ok));
        } else if (w == "root") {
            // The root may come once and not inside another block; all items need it open, since
            // they are added to the innermost item on the stack.
            if (root_seen || !stack.empty()) return fail("one root clip");
            root_seen = true;
            std::string why;
            if (!item_options(t, 1, &scene->root, &why)) return fail(why);
            stack.push_back(&scene->root);
        } else if (w == "clear" && t.size() == 5) {
            scene->hasClear = true;
            for (int i = 0; i < 4; ++i) {
                uint32_t v = to_u32(t[1 + i], &ok);
                // Each colour part must fit in a byte, so 256 is an error and is not cut down to
                // 0.
                if (v > 255) ok = false;
                scene->clear[i] = static_cast<uint8_t>(v);
            }
        } else if (w == "background" && t.size() >= 2) {
            std::string why;
            if (!background_options(t, &scene->background, &why)) return fail(why);
        } else if (w == "button" && t.size() == 7 && t[4] == "at") {
            if (stack.empty()) return fail("button outside the root clip");
            Item item;
            item.kind = Item::Button;
            // A dash stands for a nameless item, which then has no entry in its parent's name
            // table.
            item.name = t[1] == "-" ? "" : t[1];
            item.width = static_cast<uint16_t>(to_u32(t[2], &ok));
            item.height = static_cast<uint16_t>(to_u32(t[3], &ok));
            item.x = static_cast<int32_t>(to_u32(t[5], &ok));
            item.y = static_cast<int32_t>(to_u32(t[6], &ok));
            if (!ok) return fail("bad number");
            stack.back()->children.push_back(item);
            // A button opens a block for its release programs and needs an end of its own. The
            // pointer is taken after the push, to the copy in the list.
            stack.push_back(&stack.back()->children.back());
        } else if (w == "on" && t.size() == 2 && t[1] == "release") {
            if (stack.empty() || stack.back()->kind != Item::Button) return fail("on release outside a button");
            Program p;
            // Kind 3 has no key. Its place before the general "on" matters as well: that branch
            // wants three words.
            p.kind = 3;
            stack.back()->programs.push_back(p);
            program = &stack.back()->programs.back();
        } else if ((w == "clip" || w == "bitmap" || w == "movie") && t.size() >= 2) {
            if (stack.empty()) return fail(w + " outside the root clip");
            Item item;
            item.name = t[1] == "-" ? "" : t[1];
            size_t from = 2;
            if (w == "bitmap") {
                item.kind = Item::Bitmap;
                if (t.size() < 4) return fail("bitmap NAME W H");
                item.width = static_cast<uint16_t>(to_u32(t[2], &ok));
                item.height = static_cast<uint16_t>(to_u32(t[3], &ok));
                from = 4;
            } else if (w == "movie") {
                item.kind = Item::Movie;
            }
            std::string why;
            if (!item_options(t, from, &item, &why)) return fail(why);
            stack.back()->children.push_back(item);
            // Only the word clip opens a block; bitmap and movie statements are complete on their
            // line.
            if (w == "clip") stack.push_back(&stack.back()->children.back());
        } else if (w == "on" && t.size() >= 3) {
            if (stack.empty()) return fail("on outside a clip");
            Program p;
            if (t[1] == "frame") {
                p.kind = 1;
                for (const std::string& f : split(t[2], ',')) p.frames.push_back(to_u32(f, &ok));
            } else if (t[1] == "event" || t[1] == "key") {
                // Event and key programs share the key field and differ in the kind, which the
                // handler tables write out.
                p.kind = t[1] == "event" ? 5 : 4;
                p.key = to_u32(t[2], &ok);
            } else {
                return fail("on frame|event|key");
            }
            stack.back()->programs.push_back(p);
            // The pointer stays good until the block ends, since no other program can be added
            // while lines are read as actions.
            program = &stack.back()->programs.back();
        } else if (w == "end") {
            if (stack.empty()) return fail("end without a block");
            stack.pop_back();
        } else {
            return fail("unknown statement " + w);
        }
        // Collects the number errors of the branches above. An item may already have been added by
        // then, but the scene is given up as a whole.
        if (!ok) return fail("bad number");
    }
    // An end that is missing anywhere shows only here, so the message carries the number of the
    // last line.
    if (program != nullptr || !stack.empty()) return fail("block not ended");
    if (scene->file.empty()) return fail("no scenario line");
    if (!root_seen) return fail("no root clip");
    return true;
}

bool parse_resources(const std::string& text, ResourceFile* resources, std::string* error) {
    std::stringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> t = tokens(line);
        if (t.empty()) continue;
        bool ok = true;
        ResourceItem item;
        if (t[0] == "resource" && t.size() == 2) {
            // The file name may stand on any line here, and a later one replaces it;
            // is_resource_description, however, wants it first.
            resources->file = t[1];
            continue;
        }
        if (t[0] == "movie" && t.size() >= 3 && t[1] == "frames") {
            uint32_t frames = to_u32(t[2], &ok);
            std::vector<std::string> labels;
            for (size_t i = 3; i < t.size(); ++i) {
                if (t[i] == "labels" && i + 1 < t.size()) labels = split(t[++i], ',');
                else if (t[i] == "compressed") item.compressed = true;
                else ok = false;
            }
            item.type = 2;
            // Movies in a resource file have a fixed stage of 64 x 32 and 30 frames a second; the
            // description chooses their frames and labels.
            item.data = write_swf(frames, labels, 64, 32, 30);
        } else if (t[0] == "bitmap" && t.size() >= 3) {
            uint32_t w = to_u32(t[1], &ok), h = to_u32(t[2], &ok);
            item.type = 0;
            for (size_t i = 3; i < t.size(); ++i) {
                if (t[i] == "compressed") item.compressed = true;
                else if (t[i] == "opaque") item.type = 0;
                else if (t[i] == "alpha") item.type = 1;
                else ok = false;
            }
            item.data.resize(static_cast<size_t>(w) * h * 2);
            for (size_t i = 0; i < item.data.size(); ++i) item.data[i] = static_cast<uint8_t>(i % 251);
        } else {
            if (error != nullptr) *error = "line " + std::to_string(number) + ": unknown statement " + t[0];
            return false;
        }
        if (!ok) {
            if (error != nullptr) *error = "line " + std::to_string(number) + ": bad item";
            return false;
        }
        // The order of the items in the description gives the index that a movie's resource option
        // refers to.
        resources->items.push_back(item);
    }
    if (resources->file.empty()) {
        if (error != nullptr) *error = "no resource line";
        return false;
    }
    return true;
}

// Lets other code split a line by the same rules for quotes and comments as the parsers here.
std::vector<std::string> description_words(const std::string& line) { return tokens(line); }

}  // namespace scenegen
