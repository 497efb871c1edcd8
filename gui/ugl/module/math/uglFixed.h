// Signed 16.16 fixed-point scalars of the graphics layer: 0x10000 = 1.0; angles are
// degrees in 16.16 (90 degrees = 0x5A0000).
#pragma once

#include <cstdint>

constexpr int32_t UGL_ONE = 0x10000;
constexpr int32_t UGL_DEG90 = 0x5A0000;
constexpr int32_t UGL_DEG180 = 0xB40000;

// (a * b) >> 16 on the 64-bit product (rounds toward minus infinity).
int32_t mulx(int32_t a, int32_t b);
// a / b. b = 0 is a caller's fault: it prints "y != 0" and gives the saturated value of
// a's sign (0 for a = 0) instead of stopping the program.
int32_t divx(int32_t a, int32_t b);
// floor(sqrt(a * 65536)) with a read as unsigned.
int32_t sqrtx(int32_t a);
int32_t sinx(int32_t degrees);
int32_t cosx(int32_t degrees);
// sin / cos; 0x7FFFFFFF or 0x80000001 (by the sine's sign) where the cosine is 0.
int32_t tanx(int32_t degrees);
int32_t atanx(int32_t t);
int32_t atan2x(int32_t y, int32_t x);
int32_t asinx(int32_t a);
int32_t acosx(int32_t a);
