// Texts of the display layer (text property lists for the engine) and the UI strings.
#include <cstring>

#include "app/core/app/app_status.h"
#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/draw_osd_internal.h"
#include "app/ui/osd_tables.h"
#include "gui/text/qv_text.h"

const uint16_t DRAW_OSD_NO_STRING[] = {'[', '!', 'S', 'T', 'R', 'I', 'D', ']', 0};

namespace {

constexpr int32_t kLanguage = 164;
constexpr uint32_t kLanguages = 25;
constexpr uint32_t kTextScan = 2048;

// The language a drawing holds (DRAW_OSD_HoldLanguage), by slot, on the drawing's thread: a
// drawing of the recording screen's information asks for dozens of strings, and its check at
// every tick draws it dry, each string a read of the setting and its check against the group.
struct HeldLanguage {
    int32_t holds = 0;
    bool known[2] = {};
    uint8_t value[2] = {};
};
thread_local HeldLanguage t_held_language;

uint8_t language(int32_t slot) {
    HeldLanguage& held = t_held_language;
    const bool holding = held.holds > 0 && slot >= 0 && slot < 2;
    if (holding && held.known[slot]) return held.value[slot];
    uint8_t value = 0;
    if (STG_GetValue(slot, kLanguage, &value) != 0) value = 0;
    if (holding) {
        held.known[slot] = true;
        held.value[slot] = value;
    }
    return value;
}

// The table a display language has of its own: languages 0-9 read the English table; the
// tables of 10-24 carry no texts in this build, and a language past 24 has none.
const uint16_t* const* own_strings(uint8_t lang) { return lang < 10 ? kOsdStringsEnglish : nullptr; }

// The text of a table index in a display language. A language without its own text for the
// index shows the English one (every index the screens use has an English text), so that every
// language the setting accepts keeps the screens readable; null only past the tables or for
// an index without a text in any table.
const uint16_t* string_in(uint8_t lang, uint32_t index) {
    if (index >= OSD_STRING_ROWS) return nullptr;
    const uint16_t* const* own = own_strings(lang);
    const uint16_t* text = own != nullptr ? own[index] : nullptr;
    return text != nullptr ? text : kOsdStringsEnglish[index];
}

// Arabic (13) and Persian (14) are written right to left; the texts are drawn so only once the
// language has a table of its own: the English texts that stand in for it read left to right.
bool right_to_left(uint8_t lang) { return (lang == 13 || lang == 14) && own_strings(lang) != nullptr; }

int32_t shorthand(QvEngineObject* root, uint32_t object_id, const uint16_t* text, uint32_t colour, uint32_t horizontal,
                  bool extended, uint32_t vertical, bool fallback) {
    DrawOsdTextReq r{};
    r.root = root;
    r.object_id = object_id;
    r.text = text == nullptr && fallback ? DRAW_OSD_NO_STRING : text;
    r.colour = colour;
    r.horizontal = horizontal;
    if (extended) {
        r.vertical = vertical;
        r.effect = 1;
        r.colour2 = 2;
        DRAW_OSD_SetTextEx(&r);
    } else {
        DRAW_OSD_SetText(&r);
    }
    return 1;
}

}  // namespace

int32_t DRAW_OSD_FontSizeClass(uint32_t cls) {
    static const int32_t kSizes[] = {60, 36, 32, 28};
    return cls < 4 ? kSizes[cls] : 36;
}

int32_t DRAW_OSD_DrawText(const DrawOsdTextReq* request) {
    if (request == nullptr || request->root == nullptr) return 1;
    uint32_t rgb = 0;
    if (DRAW_OSD_GetColour(request->colour, &rgb) != 0 || DRAW_OSD_GetColour(request->colour2, &rgb) != 0) return 1;
    return osd::text_to(DRAW_OSD_FindObject(request->root, request->object_id), request);
}

int32_t osd::text_to(QvEngineObject* object, const DrawOsdTextReq* request) {
    uint32_t rgb = 0, rgb2 = 0;
    if (request == nullptr || DRAW_OSD_GetColour(request->colour, &rgb) != 0 || DRAW_OSD_GetColour(request->colour2, &rgb2) != 0)
        return 1;
    rgb |= 0xFF000000u;
    rgb2 |= 0xFF000000u;
    if (object == nullptr) return 1;
    QvEngineObjectEntity_prepareAncestors(object);
    uint32_t query[] = {211, 0, 1, 0};
    uint32_t cls = 1;
    if (QvEngineObjectEntity_getTextProperties(object, nullptr, query) == 0) {
        uint32_t size = query[1];
        cls = size >= 60 ? 0 : size >= 36 ? 1 : size == 28 ? 3 : 2;
    }
    int32_t horizontal;
    switch (request->horizontal) {
    case 2: horizontal = 1; break;
    case 4: horizontal = 2; break;
    case 64: horizontal = -1; break;
    case 128: horizontal = 2; break;
    default: horizontal = right_to_left(language(0)) ? 2 : -1; break;
    }
    int32_t vertical = request->vertical == 8 ? -1 : request->vertical == 32 ? 2 : 1;
    uint8_t block[16] = {};
    block[0] = APP_GetOutputSignalType() != 0 ? 1 : 0;  // an HDMI output is active
    uintptr_t list[40];
    size_t n = 0;
    auto put = [&](uint32_t key, uintptr_t value) {
        list[n++] = key;
        list[n++] = value;
    };
    put(200, reinterpret_cast<uintptr_t>(request->text));
    if (request->colour != DRAW_OSD_KEEP_COLOUR) put(201, rgb);
    put(202, request->byte_text == 1 ? 3 : 1000);
    put(214, 1);
    put(215, rgb2);
    put(211, static_cast<uint32_t>(DRAW_OSD_FontSizeClass(cls)));
    put(220, request->prop220 == 1 ? 1 : 0);
    put(221, 0);
    put(222, request->effect == 1 ? 7 : 0);
    put(223, 0);
    put(212, static_cast<uintptr_t>(static_cast<intptr_t>(horizontal)));
    put(213, static_cast<uintptr_t>(static_cast<intptr_t>(vertical)));
    put(219, right_to_left(language(0)) ? 2 : 0);
    put(224, reinterpret_cast<uintptr_t>(block));
    list[n] = 1;
    list[n + 1] = 0;
    return QvEngineObjectEntity_setTextProperties(object, nullptr, list) < 0 ? 1 : 0;
}

int32_t DRAW_OSD_SetText(DrawOsdTextReq* request) {
    if (request == nullptr) return 1;
    if (request->vertical == 0) request->vertical = 16;
    request->byte_text = 0;
    request->effect = 0;
    request->prop220 = 1;
    request->colour2 = request->colour;
    return DRAW_OSD_DrawText(request);
}

int32_t DRAW_OSD_SetTextEx(DrawOsdTextReq* request) {
    if (request == nullptr) return 1;
    request->prop220 = 1;
    return DRAW_OSD_DrawText(request);
}

int32_t DRAW_OSD_SetTextBytes(DrawOsdTextReq* request) {
    if (request == nullptr) return 1;
    request->byte_text = 1;
    request->colour2 = request->colour;
    request->effect = 0;
    request->prop220 = 0;
    return DRAW_OSD_DrawText(request);
}

int32_t DRAW_OSD_SetTextAlign1(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour) {
    return shorthand(root, id, text, colour, 1, false, 0, false);
}
int32_t DRAW_OSD_SetTextAlign4(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour) {
    return shorthand(root, id, text, colour, 4, false, 0, false);
}
int32_t DRAW_OSD_SetTextAlign64(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour) {
    return shorthand(root, id, text, colour, 64, false, 0, true);
}
int32_t DRAW_OSD_SetTextAlign128(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour) {
    return shorthand(root, id, text, colour, 128, false, 0, true);
}
int32_t DRAW_OSD_SetTextExAlign1(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour) {
    return shorthand(root, id, text, colour, 1, true, 0, true);
}
int32_t DRAW_OSD_SetTextExAlign1V8(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour) {
    return shorthand(root, id, text, colour, 1, true, 8, true);
}
int32_t DRAW_OSD_SetTextExAlign2(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour) {
    return shorthand(root, id, text, colour, 2, true, 0, true);
}
int32_t DRAW_OSD_SetTextExAlign128(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour) {
    return shorthand(root, id, text, colour, 128, true, 0, true);
}

// ---- UI strings ----------------------------------------------------------------------------------

const uint16_t* DRAW_OSD_GetString(uint16_t string_id, uint32_t kind) {
    if (kind < 1 || kind > 3 || (string_id & 0x8000) != 0) return nullptr;
    return string_in(language(1), string_id & 0x0FFFu);
}

const uint16_t* DRAW_OSD_GetStringByIndex(uint32_t index) { return string_in(language(1), index); }

void DRAW_OSD_HoldLanguage() { ++t_held_language.holds; }

void DRAW_OSD_ReleaseLanguage() {
    HeldLanguage& held = t_held_language;
    if (held.holds > 0 && --held.holds == 0) held = HeldLanguage{};
}

int32_t DRAW_OSD_FormatString(uint16_t string_id, const DrawOsdArgs* args, uint32_t capacity, uint16_t* out) {
    if (args == nullptr || out == nullptr) return 2;
    const uint16_t* t = DRAW_OSD_GetString(string_id, 1);
    if (t == nullptr) return 2;
    uint32_t room = capacity / 2;  // code units, terminator included
    if (room == 0) return 2;
    uint32_t o = 0, n = 0;
    for (uint32_t s = 0;; ++s) {
        out[o] = 0;
        if (t[s] == 0) return 0;
        if (o >= room - 1) return 2;
        if (t[s] == '<' && t[s + 1] == 'v') {
            const uint16_t* a = args->arg[n < 3 ? n : 2];
            if (a == nullptr) return 2;
            for (; *a != 0; ++a) {
                if (o >= room - 1) {
                    out[o] = 0;
                    return 2;
                }
                out[o++] = *a;
            }
            out[o] = 0;
            while (t[s] != 0 && t[s] != '>') ++s;
            if (t[s] == 0) return 0;
            ++n;
            continue;
        }
        out[o++] = t[s];
    }
}

int32_t DRAW_OSD_WidenText(const char* text, uint16_t* out) {
    if (text == nullptr || out == nullptr) return 2;
    size_t n = strnlen(text, 512);
    if (n >= 512) return 2;
    for (size_t i = 0; i <= n; ++i) out[i] = static_cast<uint8_t>(text[i]);
    return 0;
}

int32_t DRAW_OSD_FormatStringAscii(uint16_t string_id, const char* a, const char* b, const char* c, uint32_t capacity,
                                   uint16_t* out) {
    static uint16_t wide[3][64];
    const char* texts[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        if (texts[i] == nullptr || strnlen(texts[i], 64) > 63) return 2;
        DRAW_OSD_WidenText(texts[i], wide[i]);
    }
    DrawOsdArgs args{{wide[0], wide[1], wide[2]}};
    return DRAW_OSD_FormatString(string_id, &args, capacity, out);
}

uint32_t DRAW_OSD_TextLength(const uint16_t* text) {
    if (text == nullptr) return 0;
    uint32_t n = 0;
    while (n < kTextScan && text[n] != 0) ++n;
    return n;
}

uint32_t DRAW_OSD_LineCount(uint32_t index) {
    const uint16_t* t = DRAW_OSD_GetStringByIndex(index);
    if (t == nullptr || t[0] == 0) return 0;
    uint32_t lines = 1;
    for (uint32_t i = 0; i < kTextScan && t[i] != 0; ++i)
        if (t[i] == 0x0A) ++lines;
    return lines;
}

int32_t DRAW_OSD_SelectFont(uint32_t lang) {
    if (lang >= kLanguages) return static_cast<int32_t>(lang);
    // The text layer's secondary fonts: 0 Japanese, 1 Latin and the others, 2 Korean, 3 Chinese.
    int32_t font = lang == 1 ? 0 : lang == 8 || lang == 11 ? 3 : lang == 12 ? 2 : 1;
    return qvText_selectFont(font);
}

int32_t osd::text_at(QvEngineObject* root, const char* path, const uint16_t* text, uint32_t colour, uint32_t horizontal,
                     uint32_t vertical, uint32_t prop220) {
    if (root == nullptr || path == nullptr) return 1;
    DrawOsdTextReq r{};
    r.root = root;
    r.text = text;
    r.colour = colour;
    r.colour2 = colour;
    r.horizontal = horizontal;
    r.vertical = vertical;
    r.prop220 = prop220;
    return text_to(QvEngineMovie_findObject(root, path), &r);
}
