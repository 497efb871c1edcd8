// Character and number conversions of the media core (ASCII only), used by every debug
// console to parse arguments and print values.
#pragma once

#include "mpr/utils/mpr_types.h"

bool MprUtil_IsSpace(int c);   // tab, line feed, vertical tab, form feed, carriage return, blank
bool MprUtil_IsDigit(int c);   // "0"-"9"
bool MprUtil_IsPrint(int c);   // 32-126
int MprUtil_ToUpper(int c);    // "a"-"z" to upper case, others unchanged

// 0-15 for a hex digit of either case, else -1.
int MprUtil_HexDigitValue(int c);
// "0"-"9", "A"-"F" for 0-15.
char MprUtil_HexChar(UInt32 value);
// Two hex characters to one byte (a bad character counts as 0xF, as its value -1 masks).
UInt8 MprUtil_HexPairToByte(const char* text);
// The same for upper-case digits only, without checking.
UInt8 MprUtil_HexPairToByteFast(const char* text);

// 0 when equal ignoring ASCII case, else the difference of the unconverted characters
// where they first differ.
int MprUtil_StrCaseCmp(const char* a, const char* b);
// At most n characters ignoring case; the difference of the upper-cased characters.
int MprUtil_StrNCaseCmp(const char* a, const char* b, UInt32 n);

// Leading hex digits, accumulated in 32 bits (overflow wraps); none gives 0.
UInt32 MprUtil_HexToInt(const char* text);
// Leading decimal digits (a hex letter also ends the number).
UInt32 MprUtil_DecToInt(const char* text);

// The low `digits` nibbles as upper-case hex digits and a terminating zero; the buffer
// holds digits + 1 bytes.
char* MprUtil_UIntToHex(UInt32 digits, UInt32 value, char* buffer);
// Unsigned decimal without leading zeros and a terminating zero (buffer of 11 bytes).
char* MprUtil_UIntToDec(UInt32 value, char* buffer);
