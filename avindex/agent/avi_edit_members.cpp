// The editor's small members that need no editor object: profile comparison, the aspect
// ratio judgement, the profile-information kinds, the range tests, the pair sorts, the
// type, flag, format and sub-type codes of the typed records, the span and named records'
// kinds and types, the maker-tag test, and the repairer's content-kind conversion.
#include <cstddef>
#include <cstring>

#include "avindex/sdk/avi_sdk.h"

namespace {

// Converts codes between the API's numbering and that of the library or a stream, compares
// profiles, sorts pairs and decides which editor functions a state admits. Bad input is handled in
// two ways: the type, flag, format and sub-type functions towards the library return AVI_ERR_RANGE
// without writing, while the span and named ones and those back to the API give a fallback value.
// The tables are constant and nothing is remembered between calls. Gated queries reach the last
// part through avi_edit_CheckState, which reads the editor's state and lets
// avi_edit_AdmitsFunction judge it.
constexpr uint32_t four_cc(char a, char b, char c, char d) {
    // The cast to uint8_t comes first because a negative char would otherwise spread its sign over
    // the higher bytes. 'J', 'P', 'E', 'G' gives 0x4A504547.
    return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}
// Width goes in the upper 16 bits, so 1920 by 1080 is 0x07800438, and the height must stay below
// 65536. The aspect table packs its ratios the same way.
constexpr uint32_t size_of(uint32_t width, uint32_t height) { return (width << 16) | height; }

// Library type codes of API types 1..15.
constexpr uint32_t kEditLibTypeCodes[15] = {1,          21,         41,         42,         101,
                                            119,        0x10000001, 0x10000002, 0x10010001, 0x10010002,
                                            0x10010003, 0x30000001, 0x30000002, 0x30010001, 0x30010002};
// Library format codes of API formats 1..22.
constexpr uint32_t kEditLibFormatCodes[22] = {
    0x5C0001, 0x5C0002, 0x5C0004, 0x5C0005, 0x5C0006, 0x5C0009, 0x5C000A, 0x5C000E,
    0x5C0011, 0x5C0020, 0x5C0021, 0x5C0022, 0x5C0023, 0x5C0024, 0x5C0025, 0x5C0027,
    0x5C0029, 0x5C002B, 0x5C002D, 0x5C002E, 0x5C002F, 0x105C0001};

uint32_t edit_pair_key(const avi_Pair& pair, uint32_t selector) { return selector == 0 ? pair.first : pair.second; }

// Must stay strict in both directions. The scans in avi_edit_SortPairs stop on keys equal to the
// pivot, and with <= or >= they could run past the ends of the array.
bool edit_pair_before(uint32_t a, uint32_t b, uint8_t descending) { return descending != 0 ? a > b : a < b; }

}  // namespace

// A null on either side, or on both, counts as different.
uint32_t avi_edit_IsSameProfile(const avi_ProfileRecord* a, const avi_ProfileRecord* b) {
    if (a == nullptr || b == nullptr) return 0;
    for (uint32_t i = 0; i < 24; ++i) {
        // Profiles that differ only in their level are taken as the same.
        if (i == AVI_PROFILE_LEVEL_WORD) continue;
        if (a->words[i] != b->words[i]) return 0;
    }
    return 1;
}

void avi_edit_JudgeAspectRatio(uint32_t codecType, uint32_t visualSize, uint32_t pixelAspectRatio, uint32_t* kind) {
    if (kind == nullptr) return;
    if (codecType == four_cc('J', 'P', 'E', 'G')) {
        static constexpr uint32_t kWide[] = {size_of(640, 360),   size_of(1152, 648),  size_of(1920, 1080),
                                             size_of(1440, 810),  size_of(2304, 1296), size_of(2016, 1134),
                                             size_of(2848, 1602)};
        *kind = AVI_ASPECT_4_3;
        // JPEG pictures are judged by size alone, and the pixel aspect ratio is ignored. A size
        // outside the wide list keeps the 4:3 stored above.
        for (uint32_t s : kWide)
            if (s == visualSize) *kind = AVI_ASPECT_16_9;
        return;
    }
    // {visual size, ratio giving 4:3 (0 none), ratio giving 16:9}, ratios as h << 16 | v.
    static constexpr uint32_t kTable[][3] = {
        {size_of(1920, 1080), 0, size_of(1, 1)},        {size_of(1280, 720), 0, size_of(1, 1)},
        {size_of(1440, 1080), 0, size_of(4, 3)},        {size_of(720, 480), size_of(10, 11), size_of(40, 33)},
        {size_of(720, 576), size_of(12, 11), size_of(16, 11)}, {size_of(352, 480), size_of(20, 11), size_of(80, 33)},
        {size_of(352, 576), size_of(24, 11), size_of(32, 11)},
    };
    *kind = AVI_ASPECT_UNKNOWN;
    for (const auto& row : kTable) {
        if (row[0] != visualSize) continue;
        // A 0 in the row means the size has no 4:3 form, and the first test keeps a pixel ratio of
        // 0 from matching it. At 720 by 480, ratio 10:11 gives 4:3, 40:33 gives 16:9 and any other
        // leaves the kind unknown.
        if (row[1] != 0 && row[1] == pixelAspectRatio) *kind = AVI_ASPECT_4_3;
        if (row[2] == pixelAspectRatio) *kind = AVI_ASPECT_16_9;
    }
}

// Bit 0x80000 counts only when 0x8 and 0x100000 are both set: 0x180008 gives 1, 0x100008 gives 0,
// and 0x8 alone gives 2.
void avi_edit_ConvVideoFlagKind(uint32_t flags, uint32_t* kind) {
    if (kind == nullptr) return;
    if ((flags & 0x8) != 0 && (flags & 0x100000) != 0)
        *kind = (flags & 0x80000) != 0 ? 1 : 0;
    else
        *kind = 2;
}

// Only exact rates match; 7500 sets valid to 0 and leaves index as the caller had it. An index has
// meaning only together with the stream kind, as 0 stands for 5000 with kind 2 and for 3000
// otherwise.
void avi_edit_ConvBitRateKind(uint32_t streamKind, uint32_t bitRate, uint8_t* valid, uint32_t* index) {
    if (valid == nullptr || index == nullptr) return;
    static constexpr uint32_t kKind2[][2] = {{5000, 0}, {7000, 1}, {9000, 2}, {14000, 5}, {16000, 6}, {21000, 7}};
    static constexpr uint32_t kOther[][2] = {{3000, 0}, {6000, 1}, {9000, 2}};
    *valid = 1;
    if (streamKind == 2) {
        // A match returns from inside the loop with valid still 1; running out of rows falls
        // through to the line that clears it.
        for (const auto& r : kKind2)
            if (r[0] == bitRate) return void(*index = r[1]);
    } else {
        for (const auto& r : kOther)
            if (r[0] == bitRate) return void(*index = r[1]);
    }
    *valid = 0;
}

// Counts 1, 2 and 6 are their own codes; any other, such as 8, becomes 0.
void avi_edit_ConvChannelKind(uint32_t channels, uint32_t* kind) {
    if (kind != nullptr) *kind = channels == 1 || channels == 2 || channels == 6 ? channels : 0;
}

void avi_edit_ConvAudioCodecKind(uint32_t codec, uint32_t* kind) {
    if (kind == nullptr) return;
    if (codec == four_cc('D', 'A', 'C', '3'))
        *kind = 0;
    else if (codec == four_cc('L', 'P', 'C', 'M'))
        *kind = 1;
    else if (codec == four_cc('m', 'p', '4', 'a'))
        *kind = 2;
    else
        *kind = 8;
}

// The rate is 16.16 fixed point: 0x001DF853 is 29 + 63571 / 65536, about 29.97. The match is
// exact, so a value rounded differently, such as 0x001DF854, gives 6.
void avi_edit_ConvFrameRateKind(uint32_t frameRate16_16, uint32_t* kind) {
    if (kind == nullptr) return;
    switch (frameRate16_16) {
        case 0x0017F9DC: *kind = 0; break;  // 23.976
        case 0x00190000: *kind = 2; break;  // 25
        case 0x001DF853: *kind = 3; break;  // 29.97
        case 0x00320000: *kind = 4; break;  // 50
        case 0x003BF0A6: *kind = 5; break;  // 59.94
        default: *kind = 6; break;
    }
}

uint32_t avi_edit_IsKindUpTo3(uint32_t kind) { return kind <= 3 ? 1 : 0; }
uint32_t avi_edit_IsKindOne(uint32_t kind) { return kind == 1 ? 1 : 0; }
uint32_t avi_edit_IsKindUpTo1(uint32_t kind) { return kind <= 1 ? 1 : 0; }
uint32_t avi_edit_IsKindTwo(uint32_t kind) { return kind == 2 ? 1 : 0; }
// avi_edit_IsPlayListType forwards here, so a change to these kinds affects both tests.
uint32_t avi_edit_IsPlayListKind(uint32_t kind) { return kind == 1 || kind == 2 ? 1 : 0; }
uint32_t avi_edit_IsPlayListType(uint32_t kind) { return avi_edit_IsPlayListKind(kind); }

// A category past 5 is refused and logged under function 389 in the default log.
uint32_t avi_edit_CheckKindUpTo5(avi_AVIndexEditor*, uint32_t kind) {
    // The editor argument is not read and the log call gets a null handle, so the test needs no
    // editor.
    constexpr uint32_t kAviEditModule = 1, kAviEditCheckKindUpTo5 = 389;
    return kind <= 5 ? 0 : avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_RANGE, kAviEditCheckKindUpTo5, __LINE__);
}

// The content id (two words), creation time and duration of an entry after the record's
// first word; the first failure is returned.
uint32_t avi_edit_ReadEntryTriple(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t record[5]) {
    // record[0] belongs to the caller and is not written; the values go to words 1 to 4.
    if (record == nullptr) return AVI_ERR_RANGE;
    CS_AviAcsr* owner = avi_edit_GetOwner(editor);
    // The id's high half goes to word 1 and its low half to word 2. If a later read fails, the
    // words already filled stay filled.
    uint32_t r = avi_sdk_GetContentId(owner, entry, &record[1], &record[2]);
    if (r == 0) r = avi_sdk_GetContentCreationTime(owner, entry, &record[3]);
    if (r == 0) r = avi_sdk_GetContentDuration(owner, entry, &record[4]);
    return r;
}

// Sorts in place from firstIndex to lastIndex, both included. Equal keys may change their order,
// so the sort is not stable.
void avi_edit_SortPairs(uint8_t descending, uint32_t selector, avi_Pair* pairs, int32_t firstIndex,
                        int32_t lastIndex) {
    if (pairs == nullptr) return;
    // Hoare partition around the middle key; the left part by recursion, the right part here.
    while (firstIndex < lastIndex) {
        // The key is copied because the swaps below can move the middle pair. Adding half the
        // distance avoids the overflow that firstIndex + lastIndex could cause.
        const uint32_t pivot = edit_pair_key(pairs[firstIndex + (lastIndex - firstIndex) / 2], selector);
        int32_t i = firstIndex;
        // Signed, since j can end one below firstIndex, which is -1 when the range starts at 0.
        int32_t j = lastIndex;
        while (i <= j) {
            while (edit_pair_before(edit_pair_key(pairs[i], selector), pivot, descending)) ++i;
            while (edit_pair_before(pivot, edit_pair_key(pairs[j], selector), descending)) --j;
            // Pairs are swapped even when their keys equal the pivot, so both indexes move on and
            // the loop ends. With ascending keys 3, 1, 2 the pivot is 1; 3 and 1 swap, and the
            // outer loop goes on with 3, 2.
            if (i <= j) {
                const avi_Pair t = pairs[i];
                pairs[i] = pairs[j];
                pairs[j] = t;
                ++i;
                --j;
            }
        }
        if (firstIndex < j) avi_edit_SortPairs(descending, selector, pairs, firstIndex, j);
        firstIndex = i;
    }
}

// The descending flag applies to both keys. Ascending, (2,9) (1,5) (2,4) becomes (1,5) (2,4)
// (2,9).
void avi_edit_SortPairsByTwoKeys(uint8_t descending, uint32_t count, avi_Pair* pairs) {
    // Besides skipping trivial lists, this keeps count - 1 from wrapping when count is 0.
    if (pairs == nullptr || count < 2) return;
    avi_edit_SortPairs(descending, 0, pairs, 0, static_cast<int32_t>(count - 1));
    uint32_t run = 0;
    // k goes up to count itself so that the last run is closed too; the k < count test must come
    // first, as pairs[count] is past the end.
    for (uint32_t k = 1; k <= count; ++k) {
        if (k < count && pairs[k].first == pairs[run].first) continue;
        if (k - run > 1)
            avi_edit_SortPairs(descending, 1, pairs, static_cast<int32_t>(run), static_cast<int32_t>(k - 1));
        run = k;
    }
}

// API types count from 1 and the table from 0: type 2 reads element 1 and gives 21.
uint32_t avi_edit_ToLibTypeCode(uint32_t apiType, uint32_t* libraryType) {
    if (libraryType == nullptr || apiType < 1 || apiType > 15) return AVI_ERR_RANGE;
    *libraryType = kEditLibTypeCodes[apiType - 1];
    return 0;
}

// An unknown library type becomes 16, one past the API range, which avi_edit_ToLibTypeCode refuses
// if it is passed back.
uint32_t avi_edit_FromLibTypeCode(uint32_t libraryType) {
    if (libraryType == 0) return 0;
    for (uint32_t i = 0; i < 15; ++i)
        if (kEditLibTypeCodes[i] == libraryType) return i + 1;
    return 16;
}

uint32_t avi_edit_ToLibFlagSet(const uint32_t api[4], uint32_t library[4]) {
    if (api == nullptr || library == nullptr) return AVI_ERR_RANGE;
    // All four flags are checked before the first write, so a refused set leaves the library array
    // unchanged.
    for (int i = 0; i < 4; ++i)
        if (api[i] > 1) return AVI_ERR_RANGE;
    // The library's flags are the inverse of the API's: {0, 1, 1, 0} becomes {1, 0, 0, 1}.
    for (int i = 0; i < 4; ++i) library[i] = api[i] == 0 ? 1 : 0;
    return 0;
}

void avi_edit_FromLibFlagSet(const uint32_t library[4], uint32_t api[4]) {
    if (library == nullptr || api == nullptr) return;
    // Only a library value of exactly 1 becomes 0; 0, 2 or anything else becomes 1.
    for (int i = 0; i < 4; ++i) api[i] = library[i] == 1 ? 0 : 1;
}

uint32_t avi_edit_ToLibFormatCode(uint32_t apiFormat, uint32_t* libraryFormat) {
    if (libraryFormat == nullptr || apiFormat < 1 || apiFormat > 22) return AVI_ERR_RANGE;
    *libraryFormat = kEditLibFormatCodes[apiFormat - 1];
    return 0;
}

// 0x5C0000 gives 0 and an unknown code gives 23. Neither converts back, as
// avi_edit_ToLibFormatCode takes only 1 to 22.
uint32_t avi_edit_FromLibFormatCode(uint32_t libraryFormat) {
    if (libraryFormat == 0x5C0000) return 0;
    for (uint32_t i = 0; i < 22; ++i)
        if (kEditLibFormatCodes[i] == libraryFormat) return i + 1;
    return 23;
}

uint32_t avi_edit_ToLibSubType(uint32_t apiSubType, uint8_t* librarySubType) {
    if (librarySubType == nullptr || apiSubType > 2) return AVI_ERR_RANGE;
    *librarySubType = static_cast<uint8_t>(apiSubType);
    return 0;
}

// A library value above 2 becomes 0, so the result does not tell it from a real 0.
uint32_t avi_edit_FromLibSubType(uint8_t librarySubType) { return librarySubType <= 2 ? librarySubType : 0; }

// The span and named records' codes, each table by its API values from 0.
namespace {
// API kinds 0, 1, 2 become 1, 3, 2. The library fallback 0 is not in the table, so it comes back
// as 7 rather than as a valid kind.
constexpr uint32_t kEditLibSpanKinds[] = {1, 3, 2};
constexpr uint32_t kEditLibSpanKindOther = 0, kEditApiSpanKindOther = 7;
constexpr uint32_t kEditLibNamedTypes[] = {0, 1, 4, 3, 2};
// Equals the number of entries in the table above, so adding a named type there means moving this
// value; the same holds for the named kinds below.
constexpr uint32_t kEditApiNamedTypeOther = 5;
constexpr uint32_t kEditLibNamedKinds[] = {0, 2, 1};
constexpr uint32_t kEditApiNamedKindOther = 3;

template <size_t N>
uint32_t edit_to_lib(const uint32_t (&table)[N], uint32_t api, uint32_t other) {
    return api < N ? table[api] : other;
}
// The first match wins, so a table's library values must be distinct for the conversion to be
// reversible.
template <size_t N>
uint32_t edit_from_lib(const uint32_t (&table)[N], uint32_t library, uint32_t other) {
    for (uint32_t i = 0; i < N; ++i)
        if (table[i] == library) return i;
    return other;
}
}  // namespace

uint32_t avi_edit_ToLibSpanKind(uint32_t apiKind) { return edit_to_lib(kEditLibSpanKinds, apiKind, kEditLibSpanKindOther); }
uint32_t avi_edit_FromLibSpanKind(uint32_t libraryKind) {
    return edit_from_lib(kEditLibSpanKinds, libraryKind, kEditApiSpanKindOther);
}
// The fallback 0 is also the code of API type 0. An unknown library type such as 9 therefore comes
// back as 5 and converts to 0 from there.
uint32_t avi_edit_ToLibNamedType(uint32_t apiType) { return edit_to_lib(kEditLibNamedTypes, apiType, 0); }
uint32_t avi_edit_FromLibNamedType(uint32_t libraryType) {
    return edit_from_lib(kEditLibNamedTypes, libraryType, kEditApiNamedTypeOther);
}
uint32_t avi_edit_ToLibNamedKind(uint32_t apiKind) { return edit_to_lib(kEditLibNamedKinds, apiKind, 0); }
uint32_t avi_edit_FromLibNamedKind(uint32_t libraryKind) {
    return edit_from_lib(kEditLibNamedKinds, libraryKind, kEditApiNamedKindOther);
}

// The block must hold at least 36 bytes, since the key is compared with bytes 32 to 35 and no
// length is passed.
bool avi_edit_MatchMakerTag(uint32_t kind, const uint8_t key[4], const uint8_t* block) {
    if (key == nullptr || block == nullptr) return false;
    auto be16 = [block](int at) { return static_cast<uint32_t>(block[at] << 8 | block[at + 1]); };
    // The first byte is widened to uint32_t before the shift, because a value of 0x80 or more
    // shifted by 24 would not fit a signed int.
    const uint32_t word24 = static_cast<uint32_t>(block[24]) << 24 | static_cast<uint32_t>(block[25]) << 16 |
                            static_cast<uint32_t>(block[26]) << 8 | block[27];
    return be16(2) == 0x0100 && be16(22) == 0x0B02 && word24 == kind && std::memcmp(block + 32, key, 4) == 0;
}

// Kind 0 is the answer for a content type without a case here, while content type 0 itself becomes
// 2.
void avi_repair_ConvContentType(uint32_t contentType, uint8_t* kind) {
    if (kind == nullptr) return;
    switch (contentType) {
        case 0: *kind = 2; break;
        case 1: *kind = 1; break;
        case 2: *kind = 3; break;
        case 8: *kind = 129; break;
        default: *kind = 0; break;
    }
}

// ---- the editor's state gate --------------------------------------------------------------

// State 10 is the broken editor: nothing runs. The steps of an edit and of the five-step
// sequence run in their own states; an ordinary function only while the editor is idle.
uint32_t avi_edit_AdmitsFunction(int32_t state, uint32_t function) {
    constexpr int32_t kBroken = 10;
    bool admitted = false;
    switch (function) {
        case 8: case 71: case 79: case 153: case 155: case 156: case 166: case 242: case 295:
            // These functions run in any state but the broken one, even in the middle of an edit.
            admitted = state != kBroken;
            break;
        case 24: admitted = state == 2; break;
        case 25: admitted = state == 6; break;
        case 26: admitted = state == 9; break;
        case 51: admitted = state == 3; break;
        case 52: admitted = state == 4; break;
        case 54: admitted = state == 7; break;
        case 69: admitted = state == 1 || state == 5 || state == 8; break;
        // Covers states 1 to 9, so function 70 is refused both when the editor is idle and from
        // state 10 up.
        case 70: admitted = state >= 1 && state <= 9; break;
        case 73: admitted = state == 11; break;
        case 74: case 75: admitted = state == 12; break;
        case 76: admitted = state == 13; break;
        case 77: case 78: admitted = state == 14; break;
        // avi_edit_BeginMergedContents sets state 16, and function 241 reads the next batch. Until
        // the state is reset, functions handled by the default case are refused.
        case 241: admitted = state == 16; break;
        // A function number without a case lands here and is admitted only in state 0, so a new
        // function that must run in another state needs its own case.
        default: admitted = state == 0; break;
    }
    return admitted ? 0 : AVI_ERR_STATE;
}

uint32_t avi_edit_CheckState(avi_AVIndexEditor* editor, uint32_t function) {
    // A null editor gets the state error without a log entry; this function returns codes only and
    // leaves reporting to its caller.
    if (editor == nullptr) return AVI_ERR_STATE;
    return avi_edit_AdmitsFunction(static_cast<int32_t>(avi_edit_GetState(editor)), function);
}
