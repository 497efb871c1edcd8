// This maker's data in a playlist's MakersPrivateData area: the product that wrote the
// playlist, the highlight-playlist flag and a CRC over the playlist file up to the CRC
// field. A block whose CRC does not match reads as reset and marks itself not valid.
#pragma once

#include "ifo/hdavc/DB/hdavc_ext_data.h"

class hdAvcIfo_MplsMakerPriv : public hdAvcIfo_MakersPrivate {
public:
    static constexpr UInt32 kNotPresent = 3;
    static constexpr UInt32 kHighlight = 2;
    static constexpr UInt32 kNormal = 1;

    hdAvcIfo_MplsMakerPriv(hdAvcIfo_File* file, hdAvcIfo_Ver* ver);
    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 Reset();
    UInt32 GetLength() const { return 24; }
    UInt32 GetDataSize() const { return 28; }
    UInt32 GetSize() const { return 52; }
    UInt32 SetProductName(const char* text);
    // The 16 product-name characters, not terminated when full.
    const char* GetProductName() const { return m_productName; }
    // Kind 2 marks a highlight playlist, any other clears it.
    UInt32 SetHighlight(UInt32 kind);
    UInt32 GetHighlight() const { return (m_flags[0] & 0x80) != 0 ? kHighlight : kNormal; }
    // The two flag bytes without the highlight bit.
    UInt32 GetFlags(UInt8* flags) const;
    bool IsValid() const { return m_valid; }
    const char* GetVersion() const { return m_version; }
    // 0, kNotPresent (no usable data of this maker) or an error.
    UInt32 Rw(UInt32 mode);

private:
    UInt32 m_length = 24;
    char m_version[4] = {};
    char m_productName[16] = {};
    UInt8 m_flags[2] = {};
    UInt16 m_crc = 0;
    bool m_valid = true;
};
