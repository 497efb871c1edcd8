/*
 * Translates between the short text codes of the DPS messages and the numbers and bit sets in the
 * records. Decoders of a single value cut out one token with single, while the code-list decoders
 * walk 8-character tokens with each_token and stop at the first bad one. Encoders write into the
 * caller's buffer without checking its size, close it with finish and return the length without
 * the terminator. Bit 0 of a paper set means "none": it is set in a new job, cleared when a code
 * is decoded and read again by the paper-type encoder. Nothing here keeps state between calls.
 */
#include "connect/dps/dps_records.h"

#include <cstring>

#include "connect/ptp/pfw_alloc.h"

namespace dps_records_file {

// Paper-size bit -> the two hex digits of its code; 0x100 for bit 0 ("none").
constexpr uint32_t kPaperBits = 67;
// Indexed by bit number and used in both directions, so every code must appear once. The 0x100 of
// bit 0 cannot equal a two-digit code, whose highest value is 0xFF.
struct PaperTable {
    uint16_t code[kPaperBits];
};
constexpr PaperTable make_paper_table() {
    PaperTable t{};
    t.code[0] = 0x100;
    for (uint32_t b = 1; b <= 9; ++b) t.code[b] = uint16_t(b - 1);
    t.code[10] = 0x0A;
    // Each run continues from its first bit: bit 12 gives 0x10 + 12 - 11 = 0x11, and bit 64 gives
    // 0x30 + 64 - 35 = 0x4D.
    for (uint32_t b = 11; b <= 20; ++b) t.code[b] = uint16_t(0x10 + b - 11);
    for (uint32_t b = 21; b <= 30; ++b) t.code[b] = uint16_t(0x20 + b - 21);
    t.code[31] = 0x81;
    t.code[32] = 0x82;
    t.code[33] = 0x86;
    t.code[34] = 0x94;
    for (uint32_t b = 35; b <= 64; ++b) t.code[b] = uint16_t(0x30 + b - 35);
    t.code[65] = 0x85;
    t.code[66] = 0xB5;
    return t;
}
constexpr PaperTable kPaper = make_paper_table();

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Reads two characters without a length check; callers pass positions inside a token already known
// to be 8 long.
int hex_pair(const char* at) {
    int hi = hex_value(at[0]);
    int lo = hex_value(at[1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

const char kHex[] = "0123456789ABCDEF";
char* put_hex2(char* at, uint32_t v) {
    *at++ = kHex[(v >> 4) & 15];
    *at++ = kHex[v & 15];
    return at;
}
// Writes no terminator and returns the next free position, so calls can be chained until finish
// closes the text.
char* put_text(char* at, const char* s) {
    while (*s != 0) *at++ = *s++;
    return at;
}
uint32_t finish(char* begin, char* end) {
    *end = 0;
    return uint32_t(end - begin);
}

// The single code of a text, blanks around it skipped: its start and length.
struct Token {
    const char* at;
    uint32_t length;
};
// Null, blank text and text with two tokens all give length 0, which the callers' length checks
// then refuse. The token points into the caller's text and is not terminated.
Token single(const char* text) {
    if (text == nullptr) return Token{"", 0};
    while (is_space(*text)) ++text;
    const char* end = text;
    while (*end != 0 && !is_space(*end)) ++end;
    const char* rest = end;
    while (is_space(*rest)) ++rest;
    if (*rest != 0) return Token{text, 0};  // two tokens: no single code
    return Token{text, uint32_t(end - text)};
}
bool code8(const Token& t, const char* prefix) {
    return t.length == 8 && std::strncmp(t.at, prefix, std::strlen(prefix)) == 0;
}
// "PPP" + d + 4 characters: d, or -1.
int code_digit(const char* text, const char* prefix) {
    // With prefix "700", the text "70010000" gives 1. The four characters after the digit are not
    // checked.
    Token t = single(text);
    if (!code8(t, prefix)) return -1;
    char d = t.at[std::strlen(prefix)];
    return d >= '0' && d <= '9' ? d - '0' : -1;
}

// Walks a list of 8-character tokens; false for an empty list or a token of another length.
template <typename Each>
bool each_token(const char* text, Each each) {
    if (text == nullptr) return false;
    uint32_t n = 0;
    const char* at = text;
    for (;;) {
        while (is_space(*at)) ++at;
        if (*at == 0) break;
        const char* end = at;
        while (*end != 0 && !is_space(*end)) ++end;
        // What the callback stored for earlier tokens stays when a later one is refused, so after
        // false the caller's set may be partly filled.
        if (end - at != 8 || !each(at)) return false;
        ++n;
        at = end;
    }
    return n > 0;
}

// A decimal number of `fewest` to `most` digits; DPS_ABSENT when it is none.
bool decimal(const char* text, uint32_t fewest, uint32_t most, uint32_t* out) {
    Token t = single(text);
    *out = DPS_ABSENT;
    // With at most 9 digits, the longest any caller allows, the value stays below 1,000,000,000
    // and cannot overflow 32 bits.
    if (t.length < fewest || t.length > most) return false;
    uint32_t v = 0;
    for (uint32_t i = 0; i < t.length; ++i) {
        if (t.at[i] < '0' || t.at[i] > '9') return false;
        v = v * 10 + uint32_t(t.at[i] - '0');
    }
    *out = v;
    return true;
}

}  // namespace dps_records_file

using namespace dps_records_file;

void* dps_AllocRecord(uint32_t size, uint32_t line, const char* unit) {
    return pfw_calloc(nullptr, size, line, unit);
}
void dps_FreeRecord(void* record) { pfw_free(nullptr, record); }

DpsStartJobRec* dps_NewStartJob() {
    auto* job = dps_NewRecord<DpsStartJobRec>(__LINE__, "DPS_records");
    if (job == nullptr) return nullptr;
    // Bit 0 has to be set in every paper set: dps_EncodePaperType takes a slot without it as
    // chosen and would send a paper type nobody asked for.
    job->state = 1;
    for (DpsPaperTypeSlot& slot : job->paperType) dps_SetBit(slot.bits, 0);
    dps_SetBit(job->paperSize.bits, 0);
    return job;
}

// Zero is a value these numbers can decode to, so "not reported" needs its own mark.
void dps_InitJobStatus(DpsJobStatusRec* status) {
    status->prtPID = DPS_ABSENT;
    status->copyID = DPS_ABSENT;
    status->imagesPrinted = DPS_ABSENT;
}

// ---- decoders ----------------------------------------------------------------------------------------

bool dps_DecodeResult(const char* text, DpsResultRec* out) {
    Token t = single(text);
    *out = DpsResultRec{DPS_INVALID, DPS_INVALID};
    // Layout is "100", major, "000", minor: "10020003" decodes to major 2, minor 3. Anything else
    // leaves both fields at DPS_INVALID.
    if (!code8(t, "100") || std::strncmp(t.at + 4, "000", 3) != 0) return false;
    char major = t.at[3];
    char minor = t.at[7];
    if (major < '0' || major > '3' || minor < '0' || minor > '4') return false;
    *out = DpsResultRec{uint32_t(major - '0'), uint32_t(minor - '0')};
    return true;
}

bool dps_DecodeServiceAvailable(const char* text, uint32_t* out) {
    Token t = single(text);
    *out = 0;
    if (code8(t, "3000")) *out = DPS_FALSE;
    if (code8(t, "3001")) *out = DPS_TRUE;
    // Zero means that neither code matched, so DPS_FALSE has to be a non-zero value here;
    // dps_DecodeBoolean relies on the same.
    return *out != 0;
}

// Splits a list such as "1.0 1.1" into slots of up to 8 characters plus a terminator. The first
// pass accepts only digits, dots and blanks, with at least one dot in the whole text. Versions
// beyond the last slot are dropped without failing, though their length is still checked.
bool dps_DecodeVersions(const char* text, char (*out)[9], uint32_t slots) {
    for (uint32_t i = 0; i < slots; ++i) std::memset(out[i], 0, 9);
    if (text == nullptr) return false;
    bool dot = false;
    for (const char* at = text; *at != 0; ++at) {
        char c = *at;
        if (c == '.') dot = true;
        if (!(c >= '0' && c <= '9') && c != '.' && !is_space(c)) return false;
    }
    if (!dot) return false;
    bool ok = true;
    uint32_t slot = 0;
    const char* at = text;
    for (;;) {
        while (is_space(*at)) ++at;
        if (*at == 0) break;
        const char* end = at;
        while (*end != 0 && !is_space(*end)) ++end;
        uint32_t n = uint32_t(end - at);
        if (n > 8) {
            ok = false;
            // Keeps the copy below inside the slot. The text is refused anyway, and all slots are
            // emptied after the loop.
            n = 7;
        }
        if (slot < slots) std::memcpy(out[slot], at, n);
        ++slot;
        at = end;
        if (!ok) break;
    }
    if (!ok) {
        for (uint32_t i = 0; i < slots; ++i) out[i][0] = 0;
    }
    return ok;
}

bool dps_DecodeServiceStatus(const char* text, uint32_t* out) {
    // The record values are the digit plus one, which keeps 0 free for "not decoded": "70010000"
    // gives 2. The two decoders below work the same way, with digits up to 4 and up to 2.
    int d = code_digit(text, "700");
    *out = d >= 0 && d <= 2 ? uint32_t(d + 1) : 0;
    return *out != 0;
}
bool dps_DecodeJobEndReason(const char* text, uint32_t* out) {
    int d = code_digit(text, "710");
    *out = d >= 0 && d <= 4 ? uint32_t(d + 1) : 0;
    return *out != 0;
}
bool dps_DecodeErrorStatus(const char* text, uint32_t* out) {
    int d = code_digit(text, "720");
    *out = d >= 0 && d <= 2 ? uint32_t(d + 1) : 0;
    return *out != 0;
}

// The fourth character selects the major and the sixth the minor: "73010200" gives major 2, minor
// 3. A text that is no 730 code, or has an unknown fourth character, returns false with {1, 1} in
// place. A known major with a bad minor returns false but keeps the major.
bool dps_DecodeErrorReason(const char* text, DpsResultRec* out) {
    Token t = single(text);
    *out = DpsResultRec{1, 1};
    if (!code8(t, "730")) return false;
    int d = t.at[3] - '0';
    int e = t.at[5] >= '0' && t.at[5] <= '9' ? t.at[5] - '0' : -1;
    // Digits 3 and 4 are swapped on the way: 3 becomes 5 and 4 stays 4, while the others become
    // digit plus one.
    static const int8_t kParameter[10] = {1, 2, 3, 5, 4, 6, 7, 8, 9, 10};
    switch (d) {
    case 0:
        return true;
    case 1:
        out->major = 2;
        out->minor = e >= 0 && e <= 7 ? uint32_t(e + 1) : DPS_INVALID;
        break;
    case 2:
        out->major = 3;
        out->minor = e >= 0 && e <= 3 ? uint32_t(e + 1) : DPS_INVALID;
        break;
    case 3:
        out->major = 4;
        out->minor = e >= 0 ? uint32_t(kParameter[e]) : DPS_INVALID;
        break;
    case 4:
        out->major = 5;
        // Here the digit is the minor itself, without the plus one. Digit 0 counts as decoded
        // although the minor stays DPS_INVALID, hence the early return.
        out->minor = e == 0 ? DPS_INVALID : e == 1 || e == 2 ? uint32_t(e) : DPS_INVALID;
        if (e == 0) return true;
        break;
    default:
        return false;
    }
    return out->minor != DPS_INVALID;
}

bool dps_DecodeBoolean(const char* text, const char* prefix, uint32_t* out) {
    int d = code_digit(text, prefix);
    *out = d == 0 ? DPS_FALSE : d == 1 ? DPS_TRUE : 0;
    return *out != 0;
}

bool dps_DecodeProgress(const char* text, uint16_t* done, uint16_t* total) {
    Token t = single(text);
    *done = 0;
    *total = 0;
    // Exactly three digits, a slash and three digits: "003/012" gives 3 and 12. The results are
    // stored only after all six digits pass, so a refusal leaves both at 0.
    if (t.length != 7 || t.at[3] != '/') return false;
    uint32_t v[2] = {0, 0};
    for (int part = 0; part < 2; ++part) {
        for (int i = 0; i < 3; ++i) {
            char c = t.at[part * 4 + i];
            if (c < '0' || c > '9') return false;
            v[part] = v[part] * 10 + uint32_t(c - '0');
        }
    }
    *done = uint16_t(v[0]);
    *total = uint16_t(v[1]);
    return true;
}

bool dps_DecodeThreeDigits(const char* text, uint32_t* out) { return decimal(text, 3, 3, out); }
bool dps_DecodeCopyId(const char* text, uint32_t* out) { return decimal(text, 1, 9, out); }

bool dps_DecodeHexId(const char* text, uint32_t* out) {
    Token t = single(text);
    *out = DPS_ABSENT;
    // Eight hex digits are the most that fit in 32 bits; "1F" gives 31.
    if (t.length == 0 || t.length > 8) return false;
    uint32_t v = 0;
    for (uint32_t i = 0; i < t.length; ++i) {
        int h = hex_value(t.at[i]);
        if (h < 0) return false;
        v = v << 4 | uint32_t(h);
    }
    *out = v;
    return true;
}

// Bit n stands for code 500n, so codes 5000 and 5002 together give 1 + 4 = 5. dps_EncodeQuality
// takes one of these same bits.
bool dps_DecodeQualities(const char* text, uint32_t* set) {
    *set = 0;
    return each_token(text, [&](const char* code) {
        if (std::strncmp(code, "500", 3) != 0 || code[3] < '0' || code[3] > '3') return false;
        *set |= 1u << (code[3] - '0');
        return true;
    });
}

bool dps_DecodePaperSizes(const char* text, DpsPaperSet* set) {
    return each_token(text, [&](const char* code) {
        int xx = std::strncmp(code, "51", 2) == 0 ? hex_pair(code + 2) : -1;
        if (xx < 0) return false;
        // The set is not emptied at the start, so sizes add to what the caller passed in. A
        // well-formed code that the table lacks, such as 09, still clears "none" but sets no size
        // bit.
        dps_ClearBit(set->bits, 0);
        for (uint32_t b = 1; b < kPaperBits; ++b) {
            if (kPaper.code[b] == uint32_t(xx)) dps_SetBit(set->bits, b);
        }
        return true;
    });
}

// The fourth character picks the slot and the last two the type, stored one bit higher because bit
// 0 is "none": "52010002" sets bit 3 in slot 1. Slots that no code names keep "none"; type bits
// already set are not removed.
bool dps_DecodePaperTypes(const char* text, DpsPaperTypeSlot (*slots)[4]) {
    for (DpsPaperTypeSlot& slot : *slots) dps_SetBit(slot.bits, 0);
    return each_token(text, [&](const char* code) {
        if (std::strncmp(code, "520", 3) != 0 || code[3] < '0' || code[3] > '3') return false;
        if (code[4] != '0' || code[5] != '0') return false;
        int xx = hex_pair(code + 6);
        if (xx < 0 || xx >= 0x22) return false;
        DpsPaperTypeSlot& slot = (*slots)[code[3] - '0'];
        dps_ClearBit(slot.bits, 0);
        dps_SetBit(slot.bits, uint32_t(xx + 1));
        return true;
    });
}

bool dps_DecodeFileTypes(const char* text, uint32_t* set) {
    *set = 0;
    return each_token(text, [&](const char* code) {
        int xx = std::strncmp(code, "53", 2) == 0 ? hex_pair(code + 2) : -1;
        // Code 00 is bit 0, code 01 moves to bit 30 and the rest shift down by one: 02 is bit 1,
        // 1E is bit 29. dps_EncodeFileType must stay the exact inverse.
        if (xx < 0 || xx > 0x1E) return false;
        *set |= 1u << (xx == 0 ? 0 : xx == 1 ? 30 : xx - 1);
        return true;
    });
}

// The prefix has three characters and the next digit makes the choice. Digits 1 and 2 map to 4 and
// 2, not in bit order, and dps_EncodeChoice mirrors that.
bool dps_DecodeChoices(const char* text, const char* prefix, uint32_t* set) {
    *set = 0;
    return each_token(text, [&](const char* code) {
        if (std::strncmp(code, prefix, 3) != 0) return false;
        switch (code[3]) {
        case '0': *set |= 1; return true;
        case '1': *set |= 4; return true;
        case '2': *set |= 2; return true;
        default: return false;
        }
    });
}

// The flags tell which kinds occurred: 1 for 00, 2 for FE, 4 for FF and 8 for a numbered layout,
// whose number goes into the set. "57040000" gives flag 8 and bit 4. Only the flags are reset
// here; bits already in the set remain.
bool dps_DecodeLayouts(const char* text, uint32_t* flags, DpsLayoutSet* set) {
    *flags = 0;
    return each_token(text, [&](const char* code) {
        int xx = std::strncmp(code, "57", 2) == 0 ? hex_pair(code + 2) : -1;
        if (xx < 0 || (xx >= 0xFB && xx <= 0xFD)) return false;
        if (xx == 0) {
            *flags |= 1;
        } else if (xx == 0xFE) {
            *flags |= 2;
        } else if (xx == 0xFF) {
            *flags |= 4;
        } else {
            *flags |= 8;
            dps_SetBit(set->bits, uint32_t(xx));
        }
        return true;
    });
}

bool dps_DecodeFixedSizes(const char* text, uint32_t* set) {
    *set = 0;
    return each_token(text, [&](const char* code) {
        int xx = std::strncmp(code, "58", 2) == 0 ? hex_pair(code + 2) : -1;
        if (xx < 0) return false;
        // Higher codes are accepted but not recorded, so a true result can come with an empty set.
        // The limit also keeps the shift within 32 bits.
        if (xx < 0x1B) *set |= 1u << xx;
        return true;
    });
}

// ---- encoders ------------------------------------------------------------------------------------------

uint32_t dps_EncodeQuality(uint32_t quality, char* out) {
    // Takes a single bit, not a set: a combination such as 6 falls through to the default code
    // 50000000.
    const char* code = quality == 2 ? "50010000" : quality == 4 ? "50020000" : quality == 8 ? "50030000" : "50000000";
    return finish(out, put_text(out, code));
}

// Expects one size in the set: bit 12 alone gives "51110000". Each further bit adds four
// characters, for which the buffer needs room. No size bit gives an empty text and length 0.
uint32_t dps_EncodePaperSize(const DpsPaperSet& set, char* out) {
    char* at = out;
    for (uint32_t b = 1; b < kPaperBits; ++b) {
        if (!dps_TestBit(set.bits, b)) continue;
        at = put_text(at, "51");
        at = put_hex2(at, kPaper.code[b]);
    }
    if (at == out) return finish(out, out);
    return finish(out, put_text(at, "0000"));
}

uint32_t dps_EncodePaperType(const DpsPaperTypeSlot (&slots)[4], char* out) {
    for (uint32_t k = 0; k < 4; ++k) {
        // The first slot without "none" wins and later ones are ignored. Only the slot number is
        // sent, not the type bits: slot 2 gives "52020000".
        if (dps_TestBit(slots[k].bits, 0)) continue;
        char* at = put_text(out, "520");
        *at++ = char('0' + k);
        return finish(out, put_text(at, "0000"));
    }
    return finish(out, out);
}

// Sends the lowest set bit only; bit 1 gives "53020000" and bit 30 gives "53010000".
uint32_t dps_EncodeFileType(uint32_t set, char* out) {
    // One code per set bit as with the paper sizes; the caller sends one type.
    char* at = put_text(out, "53");
    for (uint32_t b = 0; b <= 30; ++b) {
        if ((set >> b & 1) == 0) continue;
        at = put_hex2(at, b == 0 ? 0 : b == 30 ? 1 : b + 1);
        break;
    }
    return finish(out, put_text(at, "0000"));
}

// Needs a two-character prefix, unlike dps_DecodeChoices, as the tail already has six: "55" with
// value 2 gives "55020000". An unknown value gives an empty text and length 0.
uint32_t dps_EncodeChoice(const char* prefix, uint32_t value, char* out) {
    const char* tail = value == 1 ? "000000" : value == 2 ? "020000" : value == 4 ? "010000" : nullptr;
    if (tail == nullptr) return finish(out, out);
    return finish(out, put_text(put_text(out, prefix), tail));
}

// Kinds 1, 2 and 4 equal the flags of dps_DecodeLayouts. Any other kind sends the highest numbered
// layout in the set: bits 2 and 4 give "57040000".
uint32_t dps_EncodeLayout(uint32_t kind, const DpsLayoutSet& set, char* out) {
    switch (kind) {
    case 1: return finish(out, put_text(out, "57000000"));
    case 2: return finish(out, put_text(out, "57FE0000"));
    case 4: return finish(out, put_text(out, "57FF0000"));
    default: break;
    }
    uint32_t highest = 0;
    for (uint32_t b = 1; b <= 250; ++b) {
        if (dps_TestBit(set.bits, b)) highest = b;
    }
    return finish(out, put_text(put_hex2(put_text(out, "57"), highest), "0000"));
}

uint32_t dps_EncodeFixedSize(char* out) { return finish(out, put_text(out, "58000000")); }

uint32_t dps_EncodeResult(uint32_t major, uint32_t minor, char* out) {
    char* at = put_text(out, "100");
    *at++ = char('0' + (major > 3 ? 0 : major));
    at = put_text(at, "000");
    *at++ = char('0' + (minor > 4 ? 0 : minor));
    return finish(out, at);
}
