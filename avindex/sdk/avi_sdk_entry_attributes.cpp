// The SDK wrappers of an entry's attributes not taken by the editor's lookups: a content's
// id, zone, flag word and its fields, times, profile index, duration, size and named value,
// its text; the coded string of folders, contents and bookmarks; the flag word and times of
// folders, bookmarks and registries.
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

enum : uint32_t {
    kAviSdkGetContentId = 0x8040,
    kAviSdkSetEntryTimeZone = 0x8043,
    kAviSdkDeleteEntryTimeZone = 0x8044,
    kAviSdkGetContentFlagBit14 = 0x8053,
    kAviSdkSetContentFlagBit14 = 0x8054,
    kAviSdkGetContentFlagNibble = 0x8055,
    kAviSdkSetContentFlagNibble = 0x8056,
    kAviSdkSetContentTime46 = 0x8058,
    kAviSdkSetContentTime50 = 0x805A,
    kAviSdkSetContentCreationTime = 0x805C,
    kAviSdkSetContentModificationTime = 0x805E,
    kAviSdkSetContentProfileIndex = 0x8060,
    kAviSdkSetContentDuration = 0x8062,
    kAviSdkSetContentNamedValueKey = 0x8064,
    kAviSdkSetContentValuePair24 = 0x8066,
    kAviSdkGetContentTextCount = 0x8067,
    kAviSdkGetContentText = 0x8068,
    kAviSdkSetContentText = 0x8069,
    kAviSdkDeleteContentText = 0x806A,
    kAviSdkGetEntryTag124Data = 0x80CC,
    kAviSdkGetEntryTag124Body = 0x80CD,
    kAviSdkSetEntryTag124 = 0x80CE,
    kAviSdkDeleteEntryTag124 = 0x80CF,
    kAviSdkGetEntryTag141Head = 0x80D0,
    kAviSdkGetEntryTag141Range = 0x80D1,
    kAviSdkSetEntryTag141 = 0x80D2,
    kAviSdkDeleteEntryTag141 = 0x80D3,
    kAviSdkGetFolderWord = 0x80D4,
    kAviSdkSetFolderCategory = 0x80D6,
    kAviSdkSetFolderCreationTime = 0x80D8,
    kAviSdkGetFolderModificationTime = 0x80D9,
    kAviSdkSetFolderModificationTime = 0x80DA,
    kAviSdkGetContentFlagWord = 0x80DD,
    kAviSdkGetContentFlagBit15 = 0x80DE,
    kAviSdkSetContentFlagBit15 = 0x80DF,
    kAviSdkGetContentFlagBit4 = 0x80E0,
    kAviSdkSetContentFlagBit4 = 0x80E1,
    kAviSdkGetBookmarkWord = 0x80E9,
    kAviSdkGetBookmarkCreationTime = 0x80EA,
    kAviSdkSetBookmarkCreationTime = 0x80EB,
    kAviSdkGetBookmarkModificationTime = 0x80EC,
    kAviSdkSetBookmarkModificationTime = 0x80ED,
    kAviSdkGetClass2EntryWord = 0x80FE,
    kAviSdkGetContentFlagBits6 = 0x810A,
};

// The most a coded string holds after its code.
constexpr uint32_t kAviSdkCodedStringBytes = 255;

template <typename Call>
uint32_t attrs_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        return h != nullptr ? call(h) : uint32_t{QMF_AVI_ERR_NULL_OBJECT};
    });
}

// A field of the flag word as the caller's 32-bit value; a single bit as a flag that is
// written on every call, 0 when the call fails.
template <typename Get>
uint32_t attrs_field(uint32_t* out, bool flag, Get get) {
    if (flag && out != nullptr) *out = 0;
    uint16_t v = 0;
    const uint32_t r = get(&v);
    if (r == 0 && out != nullptr) *out = flag ? (v != 0 ? 1u : 0u) : v;
    return r;
}

}  // namespace

uint32_t avi_sdk_GetContentId(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* highWord, uint32_t* lowWord) {
    return attrs_on_index(owner, kAviSdkGetContentId, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetContentSerial(h, contentEntry, highWord, lowWord);
    });
}

uint32_t avi_sdk_SetEntryTimeZone(CS_AviAcsr* owner, qmf_AviEntryId entry, int16_t offset) {
    return attrs_on_index(owner, kAviSdkSetEntryTimeZone, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetEntryUserCode(h, entry, static_cast<uint16_t>(offset));
    });
}

uint32_t avi_sdk_DeleteEntryTimeZone(CS_AviAcsr* owner, qmf_AviEntryId entry) {
    return attrs_on_index(owner, kAviSdkDeleteEntryTimeZone, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteEntryUserCode(h, entry); });
}

// ---- the flag word ---------------------------------------------------------------------------

uint32_t avi_sdk_GetContentFlagWord(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint16_t* word) {
    return attrs_on_index(owner, kAviSdkGetContentFlagWord, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_GetContentFlagWord(h, contentEntry, word); });
}

uint32_t avi_sdk_GetContentFlagNibble(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* value) {
    return attrs_on_index(owner, kAviSdkGetContentFlagNibble, __LINE__, [&](qmf_AviIndex* h) {
        return attrs_field(value, false, [&](uint16_t* v) { return qmf_AviApi_GetContentFlagNibble(h, contentEntry, v); });
    });
}

uint32_t avi_sdk_SetContentFlagNibble(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t value) {
    return attrs_on_index(owner, kAviSdkSetContentFlagNibble, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetContentFlagNibble(h, contentEntry, value); });
}

uint32_t avi_sdk_GetContentFlagBits6(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* value) {
    return attrs_on_index(owner, kAviSdkGetContentFlagBits6, __LINE__, [&](qmf_AviIndex* h) {
        return attrs_field(value, false, [&](uint16_t* v) { return qmf_AviApi_GetContentFlagBits6(h, contentEntry, v); });
    });
}

uint32_t avi_sdk_GetContentFlagBit4(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* flag) {
    if (flag != nullptr) *flag = 0;
    return attrs_on_index(owner, kAviSdkGetContentFlagBit4, __LINE__, [&](qmf_AviIndex* h) {
        return attrs_field(flag, true, [&](uint16_t* v) { return qmf_AviApi_GetContentFlagBit4(h, contentEntry, v); });
    });
}

uint32_t avi_sdk_SetContentFlagBit4(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t flag) {
    return attrs_on_index(owner, kAviSdkSetContentFlagBit4, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetContentFlagBit4(h, contentEntry, flag); });
}

uint32_t avi_sdk_GetContentFlagBit14(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* flag) {
    if (flag != nullptr) *flag = 0;
    return attrs_on_index(owner, kAviSdkGetContentFlagBit14, __LINE__, [&](qmf_AviIndex* h) {
        return attrs_field(flag, true, [&](uint16_t* v) { return qmf_AviApi_GetContentFlagBit14(h, contentEntry, v); });
    });
}

uint32_t avi_sdk_SetContentFlagBit14(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t flag) {
    return attrs_on_index(owner, kAviSdkSetContentFlagBit14, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetContentFlagBit14(h, contentEntry, flag); });
}

uint32_t avi_sdk_GetContentFlagBit15(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* flag) {
    if (flag != nullptr) *flag = 0;
    return attrs_on_index(owner, kAviSdkGetContentFlagBit15, __LINE__, [&](qmf_AviIndex* h) {
        return attrs_field(flag, true, [&](uint16_t* v) { return qmf_AviApi_GetContentFlagBit15(h, contentEntry, v); });
    });
}

uint32_t avi_sdk_SetContentFlagBit15(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t flag) {
    return attrs_on_index(owner, kAviSdkSetContentFlagBit15, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetContentFlagBit15(h, contentEntry, flag); });
}

// ---- times and values -------------------------------------------------------------------------

uint32_t avi_sdk_SetContentTime46(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t time) {
    return attrs_on_index(owner, kAviSdkSetContentTime46, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetContentWord46(h, contentEntry, time); });
}

uint32_t avi_sdk_SetContentTime50(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t time) {
    return attrs_on_index(owner, kAviSdkSetContentTime50, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetContentWord50(h, contentEntry, time); });
}

uint32_t avi_sdk_SetContentCreationTime(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t time) {
    return attrs_on_index(owner, kAviSdkSetContentCreationTime, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetContentCreationTime(h, contentEntry, time); });
}

uint32_t avi_sdk_SetContentModificationTime(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t time) {
    return attrs_on_index(owner, kAviSdkSetContentModificationTime, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetContentModificationTime(h, contentEntry, time);
    });
}

uint32_t avi_sdk_SetContentProfileIndex(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint16_t profileIndex) {
    return attrs_on_index(owner, kAviSdkSetContentProfileIndex, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetContentRecordNumber(h, contentEntry, profileIndex);
    });
}

// A content's duration is word 32; its size the pair at 24 and 28.
uint32_t avi_sdk_SetContentDuration(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t duration) {
    return attrs_on_index(owner, kAviSdkSetContentDuration, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetContentWord32(h, contentEntry, duration); });
}

uint32_t avi_sdk_SetContentValuePair24(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t highWord,
                                       uint32_t lowWord) {
    return attrs_on_index(owner, kAviSdkSetContentValuePair24, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetContentDuration(h, contentEntry, highWord, lowWord);
    });
}

// The key of a named value and the 21 bytes beside it.
uint32_t avi_sdk_SetContentNamedValueKey(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t key,
                                         const void* data) {
    return attrs_on_index(owner, kAviSdkSetContentNamedValueKey, __LINE__, [&](qmf_AviIndex* h) {
        if (data == nullptr || key > 0xFF) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_SetContentStringData(h, contentEntry, static_cast<uint8_t>(key),
                                               static_cast<const uint8_t*>(data));
    });
}

// ---- a content's text -------------------------------------------------------------------------

// The stored length with its terminator: 1 without a text.
uint32_t avi_sdk_GetContentTextCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count) {
    return attrs_on_index(owner, kAviSdkGetContentTextCount, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_GetContentTextLength(h, contentEntry, count); });
}

// The text with its terminator into a buffer of the length GetContentTextCount gives.
uint32_t avi_sdk_GetContentText(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, void* text) {
    return attrs_on_index(owner, kAviSdkGetContentText, __LINE__, [&](qmf_AviIndex* h) {
        if (text == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        uint32_t length = 0;
        const uint32_t r = qmf_AviApi_GetContentTextLength(h, contentEntry, &length);
        return r != 0 ? r : qmf_AviApi_GetContentText(h, contentEntry, static_cast<char*>(text), length);
    });
}

uint32_t avi_sdk_SetContentText(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, const void* text) {
    return attrs_on_index(owner, kAviSdkSetContentText, __LINE__, [&](qmf_AviIndex* h) {
        if (text == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_SetContentText(h, contentEntry, static_cast<const char*>(text));
    });
}

uint32_t avi_sdk_DeleteContentText(CS_AviAcsr* owner, qmf_AviEntryId contentEntry) {
    return attrs_on_index(owner, kAviSdkDeleteContentText, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteContentText(h, contentEntry); });
}

// ---- the coded string -------------------------------------------------------------------------

// The exists flag is written on every call, 0 when the call fails; the length is a 16-bit
// value.
uint32_t avi_sdk_GetEntryTag141Head(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* existsFlag, uint16_t* code,
                                    void* dataLength) {
    if (existsFlag != nullptr) *existsFlag = 0;
    return attrs_on_index(owner, kAviSdkGetEntryTag141Head, __LINE__, [&](qmf_AviIndex* h) {
        uint32_t found = 0, length = 0;
        uint16_t c = 0;
        const uint32_t r = qmf_AviApi_GetEntryCodedStringInfo(h, entry, &found, &c, &length);
        if (r != 0) return r;
        if (existsFlag != nullptr) *existsFlag = found != 0 ? 1 : 0;
        if (found != 0) {
            if (code != nullptr) *code = c;
            if (dataLength != nullptr) *static_cast<uint16_t*>(dataLength) = static_cast<uint16_t>(length);
        }
        return 0u;
    });
}

uint32_t avi_sdk_GetEntryTag141Range(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t start, uint32_t length,
                                     void* data) {
    return attrs_on_index(owner, kAviSdkGetEntryTag141Range, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_ReadEntryCodedStringPart(h, entry, start, length, static_cast<uint8_t*>(data));
    });
}

uint32_t avi_sdk_SetEntryTag141(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t code, uint32_t length,
                                const void* data) {
    return attrs_on_index(owner, kAviSdkSetEntryTag141, __LINE__, [&](qmf_AviIndex* h) {
        if (length > kAviSdkCodedStringBytes) return uint32_t{QMF_AVI_ERR_RANGE};
        if (length != 0 && data == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_SetEntryCodedString(h, entry, code, length, static_cast<const uint8_t*>(data));
    });
}

uint32_t avi_sdk_DeleteEntryTag141(CS_AviAcsr* owner, qmf_AviEntryId entry) {
    return attrs_on_index(owner, kAviSdkDeleteEntryTag141, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteEntryCodedString(h, entry); });
}

// ---- the tag-0x124 record ------------------------------------------------------------------------

// The head's code, value and data length written when the record is there; the exists flag
// on every call, 0 when the call fails; the data length a signed 16-bit value.
uint32_t avi_sdk_GetEntryTag124Data(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* existsFlag, uint32_t* code,
                                    uint16_t* value, void* dataLength) {
    if (existsFlag != nullptr) *existsFlag = 0;
    return attrs_on_index(owner, kAviSdkGetEntryTag124Data, __LINE__, [&](qmf_AviIndex* h) {
        uint32_t found = 0;
        uint16_t c = 0, v = 0;
        int16_t length = 0;
        const uint32_t r = qmf_AviApi_GetEntryTag124Data(h, entry, &found, &c, &v, &length);
        if (r != 0) return r;
        if (existsFlag != nullptr) *existsFlag = found != 0 ? 1 : 0;
        if (found != 0) {
            if (code != nullptr) *code = c;
            if (value != nullptr) *value = v;
            if (dataLength != nullptr) *static_cast<int16_t*>(dataLength) = length;
        }
        return 0u;
    });
}

uint32_t avi_sdk_GetEntryTag124Body(CS_AviAcsr* owner, qmf_AviEntryId entry, void* data) {
    return attrs_on_index(owner, kAviSdkGetEntryTag124Body, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetEntryTag124Body(h, entry, static_cast<uint8_t*>(data));
    });
}

// The code and value as the head stores them: the code (15 bits) in the high half, the
// value in the low half.
uint32_t avi_sdk_SetEntryTag124(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t codeFlagValue, uint32_t length,
                                const void* data) {
    return attrs_on_index(owner, kAviSdkSetEntryTag124, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetEntryTag124(h, entry, static_cast<uint16_t>(codeFlagValue >> 16 & 0x7FFF),
                                         static_cast<uint16_t>(codeFlagValue), length,
                                         static_cast<const uint8_t*>(data));
    });
}

uint32_t avi_sdk_DeleteEntryTag124(CS_AviAcsr* owner, qmf_AviEntryId entry) {
    return attrs_on_index(owner, kAviSdkDeleteEntryTag124, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteEntryTag124(h, entry); });
}

// ---- folders, bookmarks and registries ----------------------------------------------------------

uint32_t avi_sdk_GetFolderWord(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t* word) {
    return attrs_on_index(owner, kAviSdkGetFolderWord, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_GetFolderAttributeWord(h, entry, word); });
}

uint32_t avi_sdk_SetFolderCategory(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t value) {
    return attrs_on_index(owner, kAviSdkSetFolderCategory, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetFolderCode(h, entry, static_cast<uint8_t>(value));
    });
}

uint32_t avi_sdk_SetFolderCreationTime(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t time) {
    return attrs_on_index(owner, kAviSdkSetFolderCreationTime, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetFolderCreationTime(h, entry, time); });
}

uint32_t avi_sdk_GetFolderModificationTime(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* time) {
    return attrs_on_index(owner, kAviSdkGetFolderModificationTime, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_GetFolderModificationTime(h, entry, time); });
}

uint32_t avi_sdk_SetFolderModificationTime(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t time) {
    return attrs_on_index(owner, kAviSdkSetFolderModificationTime, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetFolderModificationTime(h, entry, time); });
}

uint32_t avi_sdk_GetBookmarkWord(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint16_t* value) {
    return attrs_on_index(owner, kAviSdkGetBookmarkWord, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetAttachmentAttributeWord(h, bookmarkEntry, value);
    });
}

uint32_t avi_sdk_GetBookmarkCreationTime(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint32_t* time) {
    return attrs_on_index(owner, kAviSdkGetBookmarkCreationTime, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetAttachmentCreationTime(h, bookmarkEntry, time);
    });
}

uint32_t avi_sdk_SetBookmarkCreationTime(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint32_t time) {
    return attrs_on_index(owner, kAviSdkSetBookmarkCreationTime, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetAttachmentCreationTime(h, bookmarkEntry, time);
    });
}

uint32_t avi_sdk_GetBookmarkModificationTime(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint32_t* time) {
    return attrs_on_index(owner, kAviSdkGetBookmarkModificationTime, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetAttachmentModificationTime(h, bookmarkEntry, time);
    });
}

uint32_t avi_sdk_SetBookmarkModificationTime(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint32_t time) {
    return attrs_on_index(owner, kAviSdkSetBookmarkModificationTime, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetAttachmentModificationTime(h, bookmarkEntry, time);
    });
}

uint32_t avi_sdk_GetClass2EntryWord(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t* value) {
    return attrs_on_index(owner, kAviSdkGetClass2EntryWord, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_GetRegistryAttributeWord(h, entry, value); });
}
