#include "fs/dfm/dfm_name.h"

#include <cstring>

namespace {

constexpr char kStdSuffix[] = "VXDCF";
constexpr char kAvcSuffix[] = "ANV01";
constexpr char kMpeg4Suffix[] = "MNV01";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper_or_digit_or_us(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_printable(char c) { return c >= 0x20 && c <= 0x7e; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool same_nocase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// The length of the entry's name within its 13-byte field.
size_t name_length(const DfmDirEntry* entry) { return strnlen(entry->name, sizeof(entry->name)); }

// Writes `width` decimal digits of `value` (most significant first) and returns the end.
char* put_digits(char* out, uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

char* put_text(char* out, const char* text, size_t n) {
    std::memcpy(out, text, n);
    return out + n;
}

char* put_drive(char* out, uint32_t drive) {
    *out++ = drive == 1 ? 'B' : 'A';
    *out++ = ':';
    return out;
}

void make_root_path(uint32_t drive, const char* root, char* out) {
    char* p = put_drive(out, drive);
    p = put_text(p, root, std::strlen(root));
    *p = '\0';
}

void make_numbered_folder_path(uint32_t drive, const char* root, uint16_t folder, const char* suffix, uint8_t slash,
                               char* out) {
    char* p = put_drive(out, drive);
    p = put_text(p, root, std::strlen(root));
    *p++ = '/';
    p = put_digits(p, folder, 3);
    p = put_text(p, suffix, DFM_SUFFIX_LEN);
    if (slash == 1) *p++ = '/';
    *p = '\0';
}

// The name rules shared by every scan: not "." or "..", printable, and of the given length.
bool plain_name(const DfmDirEntry* entry, size_t length) {
    if (entry->name[0] == '.') return false;
    if (name_length(entry) != length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (!is_printable(entry->name[i])) return false;
    }
    return true;
}

// Three digits then five letters, digits or "_"; the number from the digits.
bool folder_name(const DfmDirEntry* entry, uint16_t* number) {
    if (!plain_name(entry, 8)) return false;
    const char* n = entry->name;
    if (!is_digit(n[0]) || !is_digit(n[1]) || !is_digit(n[2])) return false;
    for (size_t i = 3; i < 8; ++i) {
        if (!is_upper_or_digit_or_us(n[i])) return false;
    }
    *number = static_cast<uint16_t>((n[0] - '0') * 100 + (n[1] - '0') * 10 + (n[2] - '0'));
    return true;
}

struct Mp4PrefixRow {
    uint8_t kind;
    uint8_t size_code;
    const char* prefix;
};
constexpr Mp4PrefixRow kMp4Prefixes[] = {
    {DFM_MP4_FORMAT_TYPE_AVC, 1, "MAH0"},   {DFM_MP4_FORMAT_TYPE_AVC, 2, "MAQ0"},
    {DFM_MP4_FORMAT_TYPE_AVC, 3, "MAS0"},   {DFM_MP4_FORMAT_TYPE_AVC, 4, "MAV0"},
    {DFM_MP4_FORMAT_TYPE_MPEG4, 1, "M4H0"}, {DFM_MP4_FORMAT_TYPE_MPEG4, 2, "M4V0"},
};

}  // namespace

bool dfm_CheckDrive(uint32_t drive) { return drive == 0 || drive == 1; }
uint8_t dfm_ToFmgrDrive(uint32_t drive) { return drive == 1 ? 2 : 1; }
uint16_t dfm_GetFolderNo(uint32_t object_id) { return static_cast<uint16_t>(object_id >> 16); }
uint16_t dfm_GetObjNo(uint32_t object_id) { return static_cast<uint16_t>(object_id & 0xffff); }
uint32_t dfm_MakeObjectId(uint16_t folder, uint16_t object) { return uint32_t(folder) << 16 | object; }

void dfm_MakeDcimPath(uint32_t drive, char* out) { make_root_path(drive, "/DCIM", out); }
void dfm_MakeMiscPath(uint32_t drive, char* out) { make_root_path(drive, "/MISC", out); }
void dfm_MakeMovieRootPath(uint32_t drive, char* out) { make_root_path(drive, "/MP_ROOT", out); }

void dfm_MakeFolderPath(uint32_t drive, uint16_t folder, const char* suffix, uint8_t slash, char* out) {
    make_numbered_folder_path(drive, "/DCIM", folder, suffix, slash, out);
}

void dfm_MakeMovieFolderPath(uint32_t drive, uint16_t folder, const char* suffix, uint8_t slash, char* out) {
    make_numbered_folder_path(drive, "/MP_ROOT", folder, suffix, slash, out);
}

void dfm_MakeFolderName(uint16_t folder, const char* suffix, char* out) {
    char* p = put_digits(out, folder, 3);
    p = put_text(p, suffix, DFM_SUFFIX_LEN);
    *p = '\0';
}

void dfm_MakeDateSuffix(const DfmDate* date, char* out) {
    char* p = put_digits(out, date->year % 10, 1);
    p = put_digits(p, date->month % 100, 2);
    p = put_digits(p, date->day % 100, 2);
    *p = '\0';
}

void dfm_MakeFolderSuffix(uint8_t folder_form, const DfmDate* date, char* out) {
    if (folder_form == DFM_FOLDER_FORM_STD) {
        std::memcpy(out, kStdSuffix, sizeof(kStdSuffix));
    } else if (folder_form == DFM_FOLDER_FORM_DATE) {
        dfm_MakeDateSuffix(date, out);
    }
}

void dfm_MakeObjPrefix(uint8_t object_form, char* out) {
    if (object_form == 0) std::memcpy(out, "DSC0", DFM_PREFIX_LEN);
    else if (object_form == 1) std::memcpy(out, "_DSC", DFM_PREFIX_LEN);
}

void dfm_MakeObjName(uint16_t object, uint8_t object_form, uint16_t type, const char* stored_prefix, char* out) {
    char* p = out;
    if (type == DFM_FILE_TYPE_NO_ALL) p = put_text(p, "????", DFM_PREFIX_LEN);
    else if (stored_prefix != nullptr) p = put_text(p, stored_prefix, DFM_PREFIX_LEN);
    else p = put_text(p, object_form != 0 ? "_DSC" : "DSC0", DFM_PREFIX_LEN);
    p = put_digits(p, object, 4);
    const char* ext = nullptr;
    switch (type) {
    case DFM_FILE_TYPE_JPG: ext = ".JPG"; break;
    case DFM_FILE_TYPE_THM: ext = ".THM"; break;
    case DFM_FILE_TYPE_QRW: ext = ".QRW"; break;
    case DFM_FILE_TYPE_MPO: ext = ".MPO"; break;
    case DFM_FILE_TYPE_OBJ_ALL:
    case DFM_FILE_TYPE_NO_ALL: ext = ".*"; break;
    default: break;
    }
    if (ext != nullptr) p = put_text(p, ext, std::strlen(ext));
    *p = '\0';
}

void dfm_MakeMovieSuffix(uint8_t kind, char* out) {
    if (kind == DFM_MP4_FORMAT_TYPE_AVC) std::memcpy(out, kAvcSuffix, DFM_SUFFIX_LEN);
    else if (kind == DFM_MP4_FORMAT_TYPE_MPEG4) std::memcpy(out, kMpeg4Suffix, DFM_SUFFIX_LEN);
}

const char* dfm_Mp4Prefix(uint8_t kind, uint8_t size_code) {
    uint8_t k = kind == DFM_MP4_FORMAT_TYPE_AVC ? DFM_MP4_FORMAT_TYPE_AVC : DFM_MP4_FORMAT_TYPE_MPEG4;
    for (const Mp4PrefixRow& row : kMp4Prefixes) {
        if (row.kind == k && row.size_code == size_code) return row.prefix;
    }
    return nullptr;
}

void dfm_MakeMp4FileName(uint16_t object, uint8_t size_code, uint8_t attribute, uint8_t kind, char* out) {
    // Without a prefix of its code the digits go after whatever the buffer holds.
    char* p = out;
    if (const char* prefix = dfm_Mp4Prefix(kind, size_code)) p = put_text(p, prefix, DFM_PREFIX_LEN);
    else p = out + strnlen(out, 32);
    p = put_digits(p, object, 4);
    if (attribute == 2) p = put_text(p, ".THM", 4);
    else if (attribute == 64) p = put_text(p, ".MP4", 4);
    *p = '\0';
}

bool dfm_CheckFolderNo(uint32_t number, uint32_t mode) {
    bool in_range = number >= DFM_FOLDER_MIN && number <= DFM_FOLDER_MAX;
    if (mode == 0) return in_range;
    if (mode >= 1 && mode <= 3) return in_range || number == 0;
    return false;
}

bool dfm_CheckObjNo(uint32_t number, uint32_t mode) {
    bool in_range = number >= 1 && number <= DFM_OBJECT_MAX;
    if (mode == 0) return in_range;
    if (mode == 1 || mode == 2) return in_range || number == 0;
    return false;
}

bool dfm_CmpFolderSuffix(uint8_t folder_form, const char* text, const char* entry_suffix) {
    if (folder_form > DFM_FOLDER_FORM_DATE) return false;
    size_t n = strnlen(text, DFM_SUFFIX_LEN);
    return std::memcmp(entry_suffix, text, n) == 0;
}

uint16_t dfm_GetFileType(const char* name) {
    const char* ext = name + 8;
    if (std::memcmp(ext, ".JPG", 4) == 0) return DFM_FILE_TYPE_JPG;
    if (std::memcmp(ext, ".THM", 4) == 0) return DFM_FILE_TYPE_THM;
    if (std::memcmp(ext, ".QRW", 4) == 0) return DFM_FILE_TYPE_QRW;
    if (std::memcmp(ext, ".MPO", 4) == 0) return DFM_FILE_TYPE_MPO;
    return DFM_FILE_TYPE_OTHER;
}

bool dfm_CheckObjName(const char* name) {
    for (size_t i = 0; i < DFM_ENTRY_NAME_LEN; ++i) {
        if (!is_printable(name[i])) return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        if (!is_upper_or_digit_or_us(name[i])) return false;
    }
    for (size_t i = 4; i < 8; ++i) {
        if (!is_digit(name[i])) return false;
    }
    return true;
}

uint16_t dfm_GetObjNoFromName(const char* name) {
    return static_cast<uint16_t>((name[4] - '0') * 1000 + (name[5] - '0') * 100 + (name[6] - '0') * 10 +
                                 (name[7] - '0'));
}

bool dfm_CanBeMainFile(uint16_t type, uint16_t seen) {
    uint16_t blocking;
    switch (type) {
    case DFM_FILE_TYPE_JPG: blocking = DFM_FILE_TYPE_JPG | DFM_FILE_TYPE_MPO; break;
    case DFM_FILE_TYPE_THM:
        blocking = DFM_FILE_TYPE_JPG | DFM_FILE_TYPE_THM | DFM_FILE_TYPE_QRW | DFM_FILE_TYPE_MPO;
        break;
    case DFM_FILE_TYPE_QRW: blocking = DFM_FILE_TYPE_JPG | DFM_FILE_TYPE_QRW | DFM_FILE_TYPE_MPO; break;
    case DFM_FILE_TYPE_MPO: blocking = DFM_FILE_TYPE_MPO; break;
    default: return false;
    }
    return (seen & blocking) == 0;
}

bool dfm_IsReadOnlyEntry(const DfmDirEntry* entry) { return (entry->attr & DFM_ENTRY_ATTR_READONLY) != 0; }
bool dfm_IsFileEntry(const DfmDirEntry* entry) { return (entry->attr & DFM_ENTRY_ATTR_DIR) == 0; }

bool dfm_IsDcfFolderEntry(const DfmDirEntry* entry, uint16_t* folder) {
    uint16_t number = 0;
    if (dfm_IsFileEntry(entry) || !folder_name(entry, &number)) return false;
    if (!dfm_CheckFolderNo(number, 0)) return false;
    *folder = number;
    return true;
}

bool dfm_IsDcfFileEntry(const DfmDirEntry* entry, uint16_t* object) {
    if (!dfm_IsFileEntry(entry) || !plain_name(entry, DFM_ENTRY_NAME_LEN)) return false;
    if (!dfm_CheckObjName(entry->name)) return false;
    uint16_t number = dfm_GetObjNoFromName(entry->name);
    if (!dfm_CheckObjNo(number, 0)) return false;
    *object = number;
    return true;
}

uint8_t dfm_ParseMovieFolder(uint8_t kind, const DfmDirEntry* entry, uint16_t* folder) {
    *folder = 0;
    uint16_t number = 0;
    if (dfm_IsFileEntry(entry) || !folder_name(entry, &number)) return DFM_MOV_CLASS_NONE;
    if (!dfm_CheckFolderNo(number, 0)) return 2;
    *folder = number;
    const char* suffix = entry->name + 3;
    if (same_nocase(suffix, kAvcSuffix, DFM_SUFFIX_LEN)) return kind == DFM_MP4_FORMAT_TYPE_AVC ? 0 : 1;
    if (same_nocase(suffix, kMpeg4Suffix, DFM_SUFFIX_LEN)) return kind == DFM_MP4_FORMAT_TYPE_MPEG4 ? 0 : 1;
    return 2;
}

uint8_t dfm_ParseMp4File(uint8_t kind, const DfmDirEntry* entry, uint8_t* size_code, uint16_t* object) {
    *size_code = 0;
    *object = 0;
    uint16_t number = 0;
    if (!dfm_IsDcfFileEntry(entry, &number) || entry->name[8] != '.') return DFM_MOV_CLASS_NONE;
    const char* ext = entry->name + 9;
    bool mp4 = same_nocase(ext, "MP4", 3);
    bool thm = same_nocase(ext, "THM", 3);
    *object = number;
    if (!mp4 && !thm) return 3;
    uint8_t cls = 1;
    for (const Mp4PrefixRow& row : kMp4Prefixes) {
        uint8_t wanted = kind == DFM_MP4_FORMAT_TYPE_AVC ? DFM_MP4_FORMAT_TYPE_AVC : DFM_MP4_FORMAT_TYPE_MPEG4;
        if (row.kind == wanted && same_nocase(entry->name, row.prefix, DFM_PREFIX_LEN)) {
            *size_code = row.size_code;
            cls = 0;
            break;
        }
    }
    return thm ? 2 : cls;
}

bool dfm_TestBit(const uint8_t* table, uint32_t bit) { return (table[bit / 8] >> (bit % 8) & 1) != 0; }
void dfm_SetBit(uint8_t* table, uint32_t bit) { table[bit / 8] = static_cast<uint8_t>(table[bit / 8] | 1u << (bit % 8)); }
void dfm_ClearBit(uint8_t* table, uint32_t bit) {
    table[bit / 8] = static_cast<uint8_t>(table[bit / 8] & ~(1u << (bit % 8)));
}

uint16_t dfm_GetMaxMovieFolderNo(const DfmMovDirInfo* info) {
    for (int k = static_cast<int>(DFM_MOV_DIR_TBL_SIZE) - 1; k >= 0; --k) {
        uint8_t bits = info->movRecDirNoTbl[k] | info->movRecBackDirNoTbl[k] | info->movReptDirNoTbl[k];
        for (int b = 7; b >= 0; --b) {
            uint32_t number = DFM_FOLDER_MIN + 8u * k + b;
            if ((bits >> b & 1) != 0 && number <= DFM_FOLDER_MAX) return static_cast<uint16_t>(number);
        }
    }
    return 0;
}

uint16_t dfm_GetMaxMovieFileNo(const uint8_t* table) {
    for (int k = static_cast<int>(DFM_MOV_FILE_TBL_SIZE) - 1; k >= 0; --k) {
        for (int b = 7; b >= 0; --b) {
            uint32_t number = 8u * k + b + 1;
            if ((table[k] >> b & 1) != 0 && number <= DFM_OBJECT_MAX) return static_cast<uint16_t>(number);
        }
    }
    return 0;
}
