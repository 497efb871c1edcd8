// dcf_If: the DCF-file service through which the still and thumbnail writers hand data to
// the DCF file side. Here its operations succeed without effect, except the packing of a
// thumbnail into the index-thumbnail memory: a 4-byte little-endian length (data + 4),
// then the data.
#pragma once

#include "mpr/utils/mpr_types.h"

class dcf_If {
public:
    enum Result : UInt32 { ER_DOES_NOT_FIT = 0x64800003 };

    dcf_If();
    virtual ~dcf_If();
    dcf_If(const dcf_If&) = delete;
    dcf_If& operator=(const dcf_If&) = delete;

    void SetData(const void* data, UInt32 length);
    // 0, or ER_DOES_NOT_FIT (nothing written) when length + 4 exceeds destinationSize.
    UInt32 MakeIndexThmMemory(void* destination, UInt32 destinationSize) const;

    UInt32 RegisterContent(UInt32 ownerWord);
    UInt32 WriteDcfFile(const char* fileName, const UInt32 parameters[16], bool thumbnailFile, UInt8 writeFlag,
                        UInt32 parameter1, UInt32 parameter2, UInt8 byte, UInt32 word);
    UInt32 WriteDirect(UInt32 parameter1, UInt32 parameter2);
    UInt32 SetGpsInfo(bool valid, const void* gps);
    UInt32 SetDateTime(const void* dateTime);
    UInt32 SetUniqueId(const void* uniqueId);
    UInt32 SetPixelSize(UInt32 width, UInt32 height);
    UInt32 SetCamInfo(const UInt8 block[132]);

private:
    const void* mp_data;
    UInt32 m_length;
};
