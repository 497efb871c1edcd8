// The data blocks a content keeps in its attached data entry, as the editor reads them: the
// stored GPS record decoded into the callers' GPS information, part by part, each part that
// does not read as the record's format left absent.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kBlocksDecodeGps = 266,
};
constexpr uint32_t kGpsPairAt[4] = {64, 76, 80, 84};

uint16_t blocks_be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// A 16-bit character code as the record stores it: 0x00, then the character.
char blocks_char(const uint8_t* p) { return p[0] == 0 ? static_cast<char>(p[1]) : '\0'; }

void blocks_words(const uint8_t* p, uint16_t* values, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) values[i] = blocks_be16(p + 2 * i);
}

bool blocks_any(const uint16_t* values, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (values[i] != 0) return true;
    return false;
}

// A 32-bit value of the machine's order: the first 16-bit value in its high half.
uint32_t blocks_pair(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool blocks_digits(const uint8_t* p, uint32_t n, uint32_t* value) {
    *value = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        *value = *value * 10 + (p[i] - '0');
    }
    return true;
}

// A rejected letter or value: a record of no error, and the part stays absent.
void blocks_rejected(avi_AVIndexEditor* editor, uint32_t line) {
    avi_edit_Fail(editor, kBlocksDecodeGps, 0, line);
}

}  // namespace

uint32_t avi_edit_DecodeGpsRecord(avi_AVIndexEditor* editor, const avi_GpsRecord* stored, avi_GpsInformation* info) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kBlocksDecodeGps, __LINE__);
    if (stored == nullptr || info == nullptr) return avi_edit_Fail(editor, kBlocksDecodeGps, AVI_ERR_INTERNAL, __LINE__);
    const uint8_t* b = stored->bytes;
    *info = avi_GpsInformation{};
    info->stampHigh = b[0];
    info->stampLow = uint32_t{b[1]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 8 | b[4];
    const char status = blocks_char(b + 6);
    if (status != 'A' && status != 'V') {
        info->status = 1;
        blocks_rejected(editor, __LINE__);
        return 0;
    }
    info->status = status == 'A' ? 0 : 1;
    const char latitudeRef = blocks_char(b + 8);
    blocks_words(b + 10, info->latitude, 6);
    if ((latitudeRef == 'N' || latitudeRef == 'S') && blocks_any(info->latitude, 6)) {
        info->latitudePresent = 1;
        info->latitudeRef = latitudeRef == 'S' ? 1 : 0;
    } else {
        std::memset(info->latitude, 0, sizeof info->latitude);
        if (latitudeRef != 'N' && latitudeRef != 'S') blocks_rejected(editor, __LINE__);
    }
    const char longitudeRef = blocks_char(b + 22);
    blocks_words(b + 24, info->longitude, 6);
    if ((longitudeRef == 'E' || longitudeRef == 'W') && blocks_any(info->longitude, 6)) {
        info->longitudePresent = 1;
        info->longitudeRef = longitudeRef == 'W' ? 1 : 0;
    } else {
        std::memset(info->longitude, 0, sizeof info->longitude);
        if (longitudeRef != 'E' && longitudeRef != 'W') blocks_rejected(editor, __LINE__);
    }
    const uint32_t pair72 = blocks_pair(b + 72);
    if (b[68] > 1) {
        blocks_rejected(editor, __LINE__);
    } else if (pair72 != 0) {
        info->flag68Present = 1;
        info->flag68 = b[68];
        info->pair72[0] = static_cast<uint16_t>(pair72 >> 16);
        info->pair72[1] = static_cast<uint16_t>(pair72);
    }
    // "YYYY:MM:DD" and its terminator at byte 58, or nothing at all
    bool anyDate = false;
    for (uint32_t i = 48; i <= 58; ++i) anyDate = anyDate || b[i] != 0;
    if (anyDate) {
        uint32_t year = 0, month = 0, day = 0;
        if (blocks_digits(b + 48, 4, &year) && b[52] == ':' && blocks_digits(b + 53, 2, &month) && b[55] == ':' &&
            blocks_digits(b + 56, 2, &day) && b[58] == '\0') {
            info->datePresent = 1;
            info->year = static_cast<uint16_t>(year);
            info->month = static_cast<uint8_t>(month);
            info->day = static_cast<uint8_t>(day);
        } else {
            blocks_rejected(editor, __LINE__);
        }
    }
    blocks_words(b + 36, info->third, 6);
    info->thirdPresent = blocks_any(info->third, 6) ? 1 : 0;
    const char measure = blocks_char(b + 60);
    if (measure == '2' || measure == '3') {
        info->measurePresent = 1;
        info->measureMode = measure == '3' ? 1 : 0;
    } else {
        blocks_rejected(editor, __LINE__);
    }
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t v = blocks_pair(b + kGpsPairAt[i]);
        if (v == 0) continue;
        info->pairs[i] = avi_GpsHalves{1, static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v)};
    }
    return 0;
}
