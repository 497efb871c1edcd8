#include "ifo/hdavc/CMN/hdavc_navcmd.h"

#include "ifo/hdavc/CMN/hdavc_util.h"

namespace {
constexpr UInt32 kNavBadArgument = 0xa0810001;

struct Shape {
    UInt32 group, sub, option;
};

// Group, sub-group and option of a kind; false for a kind that does not exist.
bool shape_of(Int32 kind, Shape* s) {
    if (kind >= 0 && kind <= 2) *s = {0, 0, static_cast<UInt32>(kind)};
    else if (kind >= 3 && kind <= 7) *s = {0, 1, static_cast<UInt32>(kind - 3)};
    else if (kind >= 8 && kind <= 13) *s = {0, 2, static_cast<UInt32>(kind - 8)};
    else if (kind >= 16 && kind <= 22) *s = {1, 0, static_cast<UInt32>(kind - 15)};
    else if (kind >= 23 && kind <= 37) *s = {2, 0, static_cast<UInt32>(kind - 22)};
    else if (kind >= 38 && kind <= 40) *s = {2, 1, static_cast<UInt32>(kind - 37)};
    else return false;
    return true;
}

bool has_destination(Int32 kind) {
    return kind == 1 || (kind >= 3 && kind <= 6) || kind == 8 || kind == 9 || kind == 10 || kind == 12 ||
           kind == 13 || kind >= 16;
}
bool has_source(Int32 kind) { return kind == 9 || kind == 10 || kind >= 16; }
UInt32 operand_count(Int32 kind) { return has_source(kind) ? 2 : has_destination(kind) ? 1 : 0; }

bool encode_operand(const NavOperand& op, UInt32* word) {
    switch (op.kind) {
    case 0: *word = op.value; return true;
    case 1: if (op.value >= 4096) return false; *word = op.value; return true;
    case 2: if (op.value >= 64) return false; *word = 0x80000000u | op.value; return true;
    default: return false;
    }
}

bool decode_operand(bool immediate, UInt32 word, NavOperand* op) {
    if (immediate) {
        *op = {0, word};
        return true;
    }
    UInt32 number = word & 0xfff;
    if ((word & 0x80000000u) != 0) {
        if (number > 63) return false;
        *op = {2, number};
    } else {
        *op = {1, number};
    }
    return true;
}

// A field of a set-system operand: its width by operand kind (immediate or register)
// and its limit when immediate; false when it does not fit.
bool put_field(Int32 kind, UInt32 value, UInt32 shift, UInt32 immWidth, UInt32 immLimit, UInt32* word) {
    if (kind != 0 && kind != 1) return false;
    if (kind == 0 ? value >= immLimit : value >= 4096) return false;
    hdAvcIfo_Util::SetBits32(shift, kind == 0 ? immWidth : 12, value, word);
    return true;
}
UInt32 get_field(bool immediate, UInt32 word, UInt32 shift, UInt32 immWidth) {
    return hdAvcIfo_Util::GetBits32(shift, immediate ? immWidth : 12, word);
}
void put_flag(UInt8 flag, UInt32 bit, UInt32* word) { hdAvcIfo_Util::SetBits32(bit, 1, flag != 0 ? 1 : 0, word); }
UInt8 get_flag(UInt32 bit, UInt32 word) { return static_cast<UInt8>(hdAvcIfo_Util::GetBits32(bit, 1, word)); }

bool encode_special(const NavCommand& c, UInt32* dst, UInt32* src) {
    const NavSetSystemFields& f = c.special;
    Int32 dk = c.destination.kind, sk = c.source.kind;
    switch (c.kind) {
    case hdAvcIfo_NavCmd::kSetStream:
        put_flag(f.flagA, 31, dst);
        put_flag(f.flagB, 15, dst);
        put_flag(f.flagC, 14, dst);
        put_flag(f.sourceFlag, 31, src);
        return put_field(dk, f.valueA, 16, 8, 5, dst) && put_field(dk, f.valueB, 0, 8, 3, dst) &&
               put_field(sk, c.source.value, 16, 8, 3, src);
    case hdAvcIfo_NavCmd::kSetNVTimer:
        return put_field(dk, c.destination.value, 0, 10, 1002, dst) && put_field(sk, c.source.value, 0, 16, 65536, src);
    default:  // SetButtonPage
        put_flag(f.flagA, 31, dst);
        put_flag(f.sourceFlag, 31, src);
        put_flag(1, 30, src);
        return put_field(dk, c.destination.value, 0, 16, 65536, dst) && put_field(sk, c.source.value, 0, 8, 256, src);
    }
}

void decode_special(bool di, bool si, UInt32 dst, UInt32 src, NavCommand* c) {
    NavSetSystemFields& f = c->special;
    c->destination.kind = di ? 0 : 1;
    c->source.kind = si ? 0 : 1;
    switch (c->kind) {
    case hdAvcIfo_NavCmd::kSetStream:
        f.flagA = get_flag(31, dst);
        f.flagB = get_flag(15, dst);
        f.flagC = get_flag(14, dst);
        f.valueA = get_field(di, dst, 16, 8);
        f.valueB = get_field(di, dst, 0, 8);
        f.sourceFlag = get_flag(31, src);
        c->source.value = get_field(si, src, 16, 8);
        break;
    case hdAvcIfo_NavCmd::kSetNVTimer:
        c->destination.value = get_field(di, dst, 0, 10);
        c->source.value = get_field(si, src, 0, 16);
        break;
    default:
        f.flagA = get_flag(31, dst);
        c->destination.value = get_field(di, dst, 0, 16);
        f.sourceFlag = get_flag(31, src);
        c->source.value = get_field(si, src, 0, 8);
        break;
    }
}
}  // namespace

constexpr NavOperand hdAvcIfo_NavCmd::kNoOperand;

NavCommand hdAvcIfo_NavCmd::Make(Int32 kind, NavOperand destination, NavOperand source) {
    NavCommand c{};
    c.kind = kind;
    c.destination = destination;
    c.source = source;
    return c;
}

UInt32 hdAvcIfo_NavCmd::EncodeCommand(const NavCommand* c, UInt8* bytes) {
    Shape s{};
    if (c == nullptr || bytes == nullptr || !shape_of(c->kind, &s)) return kNavBadArgument;
    UInt32 op = 0, dst = 0, src = 0;
    hdAvcIfo_Util::SetBits32(29, 3, operand_count(c->kind), &op);
    hdAvcIfo_Util::SetBits32(27, 2, s.group, &op);
    hdAvcIfo_Util::SetBits32(24, 3, s.sub, &op);
    hdAvcIfo_Util::SetBits32(s.group == 0 ? 16 : s.group == 1 ? 8 : 0, s.group == 2 ? 5 : 4, s.option, &op);
    bool withDestination = has_destination(c->kind);
    bool withSource = has_source(c->kind);
    if (withDestination && c->destination.kind == 0) hdAvcIfo_Util::SetBits32(23, 1, 1, &op);
    if (withSource && c->source.kind == 0) hdAvcIfo_Util::SetBits32(22, 1, 1, &op);
    if (c->kind >= kSetStream) {
        if (!encode_special(*c, &dst, &src)) return kNavBadArgument;
    } else {
        if (withDestination && !encode_operand(c->destination, &dst)) return kNavBadArgument;
        if (withSource && !encode_operand(c->source, &src)) return kNavBadArgument;
    }
    hdAvcIfo_Util::SetBE32(op, bytes);
    hdAvcIfo_Util::SetBE32(dst, bytes + 4);
    hdAvcIfo_Util::SetBE32(src, bytes + 8);
    return 0;
}

UInt32 hdAvcIfo_NavCmd::DecodeCommand(const UInt8* bytes, NavCommand* c) {
    if (bytes == nullptr || c == nullptr) return kNavBadArgument;
    UInt32 op = hdAvcIfo_Util::GetBE32(bytes);
    UInt32 dst = hdAvcIfo_Util::GetBE32(bytes + 4);
    UInt32 src = hdAvcIfo_Util::GetBE32(bytes + 8);
    *c = Make(kInvalid);
    UInt32 count = hdAvcIfo_Util::GetBits32(29, 3, op);
    UInt32 group = hdAvcIfo_Util::GetBits32(27, 2, op);
    UInt32 sub = hdAvcIfo_Util::GetBits32(24, 3, op);
    bool di = hdAvcIfo_Util::GetBits32(23, 1, op) != 0;
    bool si = hdAvcIfo_Util::GetBits32(22, 1, op) != 0;
    if (count > 2) return 0;
    Int32 kind = kInvalid;
    if (group == 0) {
        static constexpr UInt32 kMaxOption[3] = {2, 4, 5};
        static constexpr Int32 kFirst[3] = {0, 3, 8};
        UInt32 option = hdAvcIfo_Util::GetBits32(16, 4, op);
        if (sub > 2 || option > kMaxOption[sub]) return 0;
        kind = kFirst[sub] + static_cast<Int32>(option);
        NavOperand d = kNoOperand, so = kNoOperand;
        if (count >= 1 && has_destination(kind) && !decode_operand(di, dst, &d)) return 0;
        if (count == 2 && has_source(kind) && !decode_operand(si, src, &so)) return 0;
        *c = Make(kind, d, so);
        return 0;
    }
    if (group == 1) {
        UInt32 option = hdAvcIfo_Util::GetBits32(8, 4, op);
        if (option == 0 || option > 7) return 0;
        kind = 15 + static_cast<Int32>(option);
    } else if (group == 2) {
        UInt32 option = hdAvcIfo_Util::GetBits32(0, 5, op);
        if (option == 0 || (sub == 0 && option > 15) || (sub == 1 && option > 3) || sub > 1) return 0;
        kind = (sub == 0 ? 22 : 37) + static_cast<Int32>(option);
    } else {
        return 0;
    }
    if (count != 2) return 0;
    NavCommand out = Make(kind);
    if (kind >= kSetStream) {
        decode_special(di, si, dst, src, &out);
    } else if (!decode_operand(di, dst, &out.destination) || !decode_operand(si, src, &out.source)) {
        return 0;
    }
    *c = out;
    return 0;
}
