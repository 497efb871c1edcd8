// The library's run-length coded artwork for graphics objects: a 44-glyph font of 36-line
// glyphs for date and time texts, and 19 ready-made menu images (thumbnail frames, page
// buttons, step labels in their normal, selected and activated forms). The code is the object
// data code of the graphics segments: 0x00 0x00 ends a line; 0x00 0b00LLLLLL is a run of L
// (1-63) pixels of palette entry 0, 0x00 0b01LLLLLL LLLLLLLL one of L (64-16383); 0x00
// 0b10LLLLLL C and 0x00 0b11LLLLLL LLLLLLLL C are runs of entry C; any other byte is one
// pixel of that entry.
#pragma once

#include "mpr/utils/mpr_types.h"

struct RLEImageInfo {
    UInt32 width;
    UInt32 height;
    UInt32 size;  // coded bytes
};

class hdAvcIfo_RLEData {
public:
    static constexpr UInt32 kGlyphs = 44;
    static constexpr UInt32 kGlyphRows = 36;
    static constexpr UInt32 kRowCodedMax = 18;
    static constexpr UInt32 kRowRecordSize = 24;
    static constexpr UInt32 kGlyphRecordSize = 8 + kGlyphRows * kRowRecordSize;  // 872
    static constexpr UInt32 kImages = 19;
    static constexpr UInt8 kNoGlyph = 255;

    // Character code -> glyph number, kNoGlyph for characters without one.
    static const UInt8 m_charCodeTable[256];
    // kGlyphs records of kGlyphRecordSize bytes: {width 16-bit, 0, height 16-bit, 0}, then
    // kGlyphRows row records {leading transparent pixels 16-bit, trailing transparent pixels
    // 16-bit, coded byte count 16-bit, kRowCodedMax coded bytes}; 16-bit values big-endian.
    static const UInt8* GetCharTable();

    // {width, height, coded bytes} of image i; its coded bytes. 0xa0810001 for i above 18 or
    // a null pointer.
    static UInt32 GetImageInfo(UInt32 i, RLEImageInfo* info);
    static UInt32 CopyImage(UInt32 i, UInt8* buffer);
    // The text drawn up to its first character without a glyph: {width in pixels, 36, coded
    // bytes}; the coded lines (GetTextSize's count of bytes). 0xa0810001 for a null pointer.
    static UInt32 GetTextSize(const char* text, RLEImageInfo* info);
    static UInt32 EncodeText(const char* text, UInt8* buffer);
};
