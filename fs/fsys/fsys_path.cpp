// Path names: every path is rebuilt into the kit's form (kit drive letter, colon,
// backslash, upper-case 8.3 components, "." and ".." resolved) and refused when the
// camera's file system does not accept it.
#include <cstring>

#include "fs/fsys/fsys_dep.h"

namespace {

// Each byte value has a set of these class bits in kClass, and kPositionMask holds the bits
// allowed at each position of an 8.3 name. parse_component ANDs the two and refuses the component
// when no usable bit is left.
constexpr uint8_t kEnd = 0x01;
constexpr uint8_t kPeriod = 0x02;
constexpr uint8_t kWild = 0x04;
constexpr uint8_t kSep = 0x08;
constexpr uint8_t kOrdinary = 0x10;
constexpr uint8_t kLead = 0x20;
constexpr uint8_t kTrail = 0x40;
// Longest text up to and including the backslash after a directory, with drive letter, colon and
// root backslash counted in.
constexpr int kMaxDirPart = 62;

// Indexed by position: 0 to 7 are the base name, 8 the period's place, 9 to 11 the extension, 12
// the place after it. Entry 0 lacks kPeriod and kSep, so a component cannot start with either.
// Entries 7 and 11 lack kLead, because a two-byte character there would run past its field.
constexpr uint8_t kPositionMask[13] = {0x75, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x1F, 0x0B, 0x7D, 0x7D, 0x1D, 0x09};

// Lead and trail ranges follow Shift JIS. Bytes left at 0, such as space, '+', ',' and ':', fit no
// position and make the component invalid.
struct ClassTable {
    uint8_t c[256];
    constexpr ClassTable() : c{} {
        c[0] = kEnd;
        c[uint8_t('.')] = kPeriod;
        c[uint8_t('*')] = c[uint8_t('?')] = kWild;
        c[uint8_t('/')] = kSep;
        c[uint8_t('!')] = kOrdinary;
        for (int i = '#'; i <= ')'; ++i) c[i] = kOrdinary;
        c[uint8_t('-')] = kOrdinary;
        for (int i = '0'; i <= '9'; ++i) c[i] = kOrdinary;
        c[uint8_t('[')] = c[uint8_t(']')] = c[uint8_t('|')] = c[0x80] = c[0xA0] = kTrail;
        // 0x5C can also be the second byte of a two-byte character, so text has to be scanned from
        // the front in whole characters to tell that byte from a separator.
        c[uint8_t('\\')] = kTrail | kSep;
        for (int i = 0x40; i <= 0x5A; ++i) c[i] = kTrail | kOrdinary;
        for (int i = '^'; i <= '{'; ++i) c[i] = kTrail | kOrdinary;
        c[uint8_t('}')] = c[uint8_t('~')] = kTrail | kOrdinary;
        for (int i = 0xA1; i <= 0xDF; ++i) c[i] = kTrail | kOrdinary;
        for (int i = 0x81; i <= 0x9F; ++i) c[i] = kLead | kTrail;
        for (int i = 0xE0; i <= 0xFC; ++i) c[i] = kLead | kTrail;
    }
};
constexpr ClassTable kClass;

struct ConvTable {
    uint8_t c[256];
    constexpr ConvTable() : c{} {
        for (int i = 0; i < 256; ++i) c[i] = uint8_t(i);
        c[uint8_t('/')] = '\\';
        for (int i = 'a'; i <= 'z'; ++i) c[i] = uint8_t(i - 'a' + 'A');
    }
};
constexpr ConvTable kConv;

// One component from *in into out[*len]; answers 0 invalid, 1 ended by a separator, 2 by
// the end. *wild is set when it holds a wildcard.
int parse_component(const uint8_t*& in, char* out, uint16_t* len, bool* wild) {
    int p = 0;
    *wild = false;
    for (;;) {
        // Keeps room for the terminator or backslash that may be stored next.
        if (*len >= FSYS_PATH_COPY - 1) return 0;
        uint8_t b = *in;
        uint8_t c = kClass.c[b];
        uint8_t m = p < 13 ? kPositionMask[p] : 0;
        uint8_t both = uint8_t(m & c);
        if (both & (kOrdinary | kWild)) {
            if (c & kWild) *wild = true;
            out[(*len)++] = char(kConv.c[b]);
            ++in;
            ++p;
        } else if (both & (kEnd | kSep)) {
            // Drops the period of an empty extension, so "ABC." and "ABC" give the same text.
            if (*len > 0 && out[*len - 1] == '.') --*len;
            if (c & kEnd) {
                out[*len] = '\0';
                return 2;
            }
            out[(*len)++] = '\\';
            ++in;
            return 1;
        } else if (both & kPeriod) {
            out[(*len)++] = '.';
            ++in;
            p = 9;  // the period holds position 8; the extension starts at 9
        } else if ((both & kLead) && (kClass.c[in[1]] & kTrail)) {
            if (*len + 2 >= FSYS_PATH_COPY - 1) return 0;
            out[(*len)++] = char(in[0]);
            out[(*len)++] = char(in[1]);
            in += 2;
            p += 2;
        } else {
            return 0;
        }
    }
}

}  // namespace

// The values of kConv as a plain array: 32 rows of eight entries.
const uint8_t g_fsysCharConv[256] = {
#define FSYS_ROW(n) kConv.c[n], kConv.c[n + 1], kConv.c[n + 2], kConv.c[n + 3], kConv.c[n + 4], kConv.c[n + 5], \
                    kConv.c[n + 6], kConv.c[n + 7]
    FSYS_ROW(0), FSYS_ROW(8), FSYS_ROW(16), FSYS_ROW(24), FSYS_ROW(32), FSYS_ROW(40), FSYS_ROW(48), FSYS_ROW(56),
    FSYS_ROW(64), FSYS_ROW(72), FSYS_ROW(80), FSYS_ROW(88), FSYS_ROW(96), FSYS_ROW(104), FSYS_ROW(112), FSYS_ROW(120),
    FSYS_ROW(128), FSYS_ROW(136), FSYS_ROW(144), FSYS_ROW(152), FSYS_ROW(160), FSYS_ROW(168), FSYS_ROW(176),
    FSYS_ROW(184), FSYS_ROW(192), FSYS_ROW(200), FSYS_ROW(208), FSYS_ROW(216), FSYS_ROW(224), FSYS_ROW(232),
    FSYS_ROW(240), FSYS_ROW(248),
#undef FSYS_ROW
};

// Answers 1 on success and 0 on refusal; after a refusal out may be partly written.
int fsys_BuildPath(const FsysDrive* drive, const char* path, FsysPath* out) {
    if (path == nullptr) return 0;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(path);
    uint16_t len = 0;
    char* o = out->text;
    if (path[0] == '/' || path[0] == '\\') {
        o[0] = drive->kit_letter;
        o[1] = ':';
        o[2] = '\\';
        len = 3;
        // The mount path must be followed by a separator or the end: with "/mnt/a" mounted,
        // "/mnt/a/X" passes and "/mnt/ab" does not.
        size_t n = drive->mount_path_len;
        if (std::strncmp(path, drive->mount_path, n) != 0) return 0;
        in += n;
        if (*in == '/' || *in == '\\') ++in;
        else if (*in != '\0') return 0;
    } else if (path[0] != '\0' && path[1] != '\0' && (path[2] == '/' || path[2] == '\\')) {
        o[0] = drive->kit_letter;
        o[1] = ':';
        o[2] = '\\';
        len = 3;
        in += 3;
    } else {
        if (path[0] == '\0' || path[1] == '\0') return 0;
        // Drive-relative form: "C:" alone gives the current directory. No separator is added, so
        // cwd has to end in a backslash.
        std::memcpy(o, drive->cwd, drive->cwd_len);
        len = drive->cwd_len;
        in += 2;
    }
    out->wildcard = 0;
    // last points into out->text at the final component, so a copied FsysPath still points into
    // the original.
    out->last = o + len;
    bool wild = false;
    while (*in != '\0') {
        if (*in == '.') {
            ++in;
            if (*in == '.') {
                ++in;
                // Remove the last directory of the output.
                uint16_t cut = 3;
                // Looks for the last backslash before the closing one: "A:\DCIM\SUB\" has length
                // 12, the backslash at 7 sets cut to 8, and "A:\DCIM\" remains. At the root the
                // loop does not run and cut stays 3. Two-byte characters are skipped whole because
                // their second byte may be 0x5C.
                for (uint16_t i = 3; i + 1 < len;) {
                    uint8_t c = uint8_t(o[i]);
                    if ((kClass.c[c] & kLead) && i + 1 < len - 1) {
                        i += 2;
                        continue;
                    }
                    if (o[i] == '\\') cut = uint16_t(i + 1);
                    ++i;
                }
                len = cut;
                out->last = o + len;
            }
            if (*in == '/' || *in == '\\') {
                ++in;
                continue;
            }
            if (*in == '\0') break;
            return 0;
        }
        int r = parse_component(in, o, &len, &wild);
        if (r == 0) return 0;
        if (r == 1) {
            // Wildcards are accepted in the final component only.
            if (len > kMaxDirPart || wild) return 0;
            out->last = o + len;
            continue;
        }
        break;
    }
    // Needed when the path ends in a separator, "." or "..", where parse_component has not written
    // the terminator.
    o[len] = '\0';
    out->length = len;
    out->wildcard = wild ? 1 : 0;
    return 1;
}

// Compares path->length characters only, so "A:\DCIM" matches the current directory "A:\DCIM\".
int fsys_IsCurrentDir(const FsysPath* path, const FsysDrive* drive) {
    if (path->length > drive->cwd_len) return 0;
    return std::strncmp(path->text, drive->cwd, path->length) == 0 ? 1 : 0;
}

// Takes one 8.3 name, at most 8 + 1 + 3 = 12 bytes. "." and ".." are accepted first because
// parse_component refuses a leading period; a result other than 2 means a separator or an invalid
// byte.
bool fsys_NameIsValid(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return true;
    char buffer[FSYS_PATH_COPY];
    uint16_t len = 0;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(name);
    bool wild = false;
    return std::strlen(name) <= 12 && parse_component(in, buffer, &len, &wild) == 2 && !wild;
}
