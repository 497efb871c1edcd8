// MonCtrl: the print channel of the media core, a tag and an on/off flag. Every module
// owns a few static channels (as a rule "ERR" enabled, "MSG" and "DBG" disabled) and
// registers their flags as a filter group, so the console's FLT command switches them at
// run time. Every print does nothing while the flag is off.
#pragma once

#include "mpr/utils/mpr_types.h"

class MonCtrl {
public:
    // The tag is not copied: it must be a constant text.
    MonCtrl(const char* tag, bool enable);
    virtual ~MonCtrl();

    void SetEnable(bool enable) { m_enable = enable; }
    bool GetEnable() const { return m_enable; }
    bool* GetEnableFlag() { return &m_enable; }
    const char* GetTag() const { return mp_tag; }

    void PutStr(const char* text) const;
    void PutStrLn(const char* text) const;
    void PutStrSp(const char* text) const;
    // The text cut to n characters or padded with blanks to n.
    void PutStrWidth(const char* text, UInt32 n) const;
    void PutDec(UInt32 value) const;
    void PutDecLn(UInt32 value) const;
    void PutDecSp(UInt32 value) const;
    // At least n digits, zero-padded.
    void PutDecWidth(UInt32 n, UInt32 value) const;
    void PutDecWidthLn(UInt32 n, UInt32 value) const;
    void PutDecWidthSp(UInt32 n, UInt32 value) const;
    // The low n hex digits (n at most 8), zero-padded.
    void PutHex(UInt32 n, UInt32 value) const;
    void PutHexLn(UInt32 n, UInt32 value) const;
    void PutHexSp(UInt32 n, UInt32 value) const;
    void PutChar(int c) const;
    void PutSpace() const;
    void PutCrLf() const;
    void PutFewArgs() const;
    void PutTag() const;                                         // "[" tag "]"
    void Log(const char* text) const;                            // "[" tag "]" text "\r\n"
    void PutBool(bool flag) const;                               // "true" or "false"
    void PutHex0x(UInt32 value) const;                           // "0x" and 8 hex digits
    // Right-aligned in `width` columns (a wider value is printed whole).
    void PutDecRight(UInt32 width, UInt32 value) const;
    void PutTaggedLine(const char* text, bool lineEnd) const;    // "[" tag "]" text ["\r\n"]
    void PutErrorPrefix() const;                                 // "[" tag "]" "### Error ### "
    void PutErrorMsg(const char* text, bool lineEnd) const;
    void PutNoMMgr() const { PutErrorMsg("MMgr is not available", true); }
    void PutNoMprIf() const { PutErrorMsg("MprIf instance doesn't exist", true); }
    // The error prefix, the text, ", ErrorCode = 0x" and the code in 8 hex digits.
    void PutTaggedError(const char* text, UInt32 code) const;
    void LogDec(const char* text, UInt32 value) const;
    void LogHex(const char* text, UInt32 n, UInt32 value) const;
    // When enabled waits for the console and returns 100, else 0.
    int WaitOutput() const;
    // Hex dump of `length` bytes of `data`, lines of 16 aligned on the displayed address,
    // which starts at `address` (so an offset can be shown for a buffer).
    void Dump(UInt32 address, const void* data, UInt32 length, bool withHeader) const;

private:
    const char* mp_tag;
    bool m_enable;
};
