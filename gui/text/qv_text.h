// Text images of the scene engine: a text request (a string, a box, a font size, alignment,
// colours) is composed by the text layout engine (platform/wtle) into an RGBA4444 image
// through the engine's image-buffer device contexts, which map the layout engine's glyph
// coverage (red: glyph bodies, green: edges) to the request's text and edge colours.
//
// Application task only: the text state and the colour tables are process-wide.
#pragma once

#include <cstdint>

#include "platform/wtle/wtle.h"

// ---- text image buffer -------------------------------------------------------------------------------

struct TextImageBuffer {
    uint32_t width;
    uint32_t height;
    uint16_t** rows;  // `height` row pointers into the caller's pixels, rows width * 2 bytes apart
};

// 0; 2 for a null buffer; 201 when the row table cannot be made or the pixels are null.
// Clears the pixels.
int32_t TextImageBuffer_init(TextImageBuffer* buffer, uint16_t* pixels, uint32_t width, uint32_t height);
void TextImageBuffer_release(TextImageBuffer* buffer);

// The colour tables (16 RGBA4444 entries each) for a text and an edge colour 0xAARRGGBB;
// gradient mode interpolates the text table from the edge colour to the text colour.
// Rebuilt only when an argument differs from the last call.
void TextImage_setColors(uint32_t textColor, uint32_t edgeColor, bool gradient);
uint16_t TextImage_textEntry(uint32_t index);
uint16_t TextImage_edgeEntry(uint32_t index);

// ---- device contexts ---------------------------------------------------------------------------------

// The normal variant (a logical pixel is a pixel) and the double-size variant (a 2 x 2
// block). 0, 2 for a null buffer or output, 201 without memory.
int32_t TsImageBufferDC_create(TextImageBuffer* buffer, TsDC** dc);
int32_t TsImageBufferDC2x_create(TextImageBuffer* buffer, TsDC** dc);
void TsImageBufferDC_destroy(TsDC* dc);

// The operations of both variants (the double-size variant's set its 2 x 2 blocks).
TsResult TsImageBufferDC_getPixel(TsDC* dc, int32_t x, int32_t y, uint32_t* color);
TsResult TsImageBufferDC_setPixel(TsDC* dc, int32_t x, int32_t y, uint32_t color);
TsResult TsImageBufferDC_getDeviceClip(TsDC* dc, TsRect* clipRect, int32_t* haveClip);
TsResult TsImageBufferDC_fillRect(TsDC* dc, const TsRect* rect, uint32_t color);
TsResult TsImageBufferDC_highlightRect(TsDC* dc, const TsRect* rect);
TsResult TsImageBufferDC_drawLine(TsDC* dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TsPen* pen);
TsResult TsImageBufferDC_drawImage(TsDC* dc, int32_t kind, const TsImage* image, int32_t x, int32_t y);

// ---- text composition --------------------------------------------------------------------------------

struct QvTextRequest {
    uint8_t fontSelector;  // 1: the secondary font when one is loaded
    int8_t encoding;       // 0 one byte a character, 2 16-bit characters (1 and 3 cannot be composed)
    const void* text;
    uint32_t boxWidth, boxHeight;
    uint32_t imageWidth, imageHeight;  // of the pixel area
    uint32_t textColor;                // 0xAARRGGBB
    int16_t length;                    // characters
    int8_t align;                      // 0, 1, 2
    int8_t valign;                     // 0 top, 1 centre, 2 bottom
    int8_t direction;                  // 0 left to right, 1 right to left, 2 natural
    uint8_t style;                     // 0-6
    int16_t fontSize;                  // 28, 32, 36 or 60
    uint8_t effect;                    // 0-7; 4, 5 and 7 draw the text in a gradient from the edge colour
    int8_t option;                     // 0-3
    uint16_t spare[5];
    uint32_t edgeColor;  // 0xAARRGGBB
    uint16_t* pixels;    // imageWidth x imageHeight RGBA4444
    uint32_t weight;     // 16.16
    uint8_t bold;        // forces style 1
    uint8_t iconLarge;   // icon characters in the full size
};

// The sizes a request may name: the three of the scene's text fields and the OSD layer's
// large class.
bool qvText_isFontSize(int32_t size);

void qvText_startup();
void qvText_shutdown();
// Type 0-3 loads that secondary font instead of the current one: 0, 2 when it cannot be
// loaded, 1 for another type.
int32_t qvText_selectFont(int32_t type);
int32_t qvText_getFontType();  // 4: none
// Composes with the normal device context and no overflow check: 0; 1 for a rejected
// request (or none); 2 when the styles or the image buffer cannot be made.
int32_t qvText_render(const QvTextRequest* request);
// The composition itself: the double-size device context, and the overflow check that
// replaces a text too wide or too high for its box by "WIDTH!", "HEIGHT!" or
// "WIDTH!&HEIGHT!".
int32_t qvText_compose(const QvTextRequest* request, bool doubleSize, bool overflowCheck);
