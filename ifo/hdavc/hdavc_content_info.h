// The content information the AVCHD database gives with an entry's play thumbnail
// (GetPlayThumbnailInfo): the main picture, its aspect, protection, dates, sound, quality,
// duration and GPS block of one content. The request's content-information room holds one
// of these; a database that knows nothing of a field leaves it 0.
#pragma once

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/utils/mpr_types.h"

struct hdAvcIfo_ContentInfo {
    UInt8 bValid;               // the database's content information is valid
    UInt32 mainSizeX;           // width of the main picture
    UInt32 mainSizeY;           // height of the main picture
    UInt32 aspect;              // 0 4:3, 1 16:9, 2 letter box, 3 squeeze, 4 fit
    UInt32 protect;             // 0 read only, any other value read/write
    MPR::ContentTime creation;  // td, year, month, day, hour, minute, second
    MPR::ContentTime modification;
    UInt32 audio;               // 0 AC-3, 1 LPCM, 2 AAC, 3 AAC two channels, 254 none, 255 unknown
    UInt32 audioChannels;
    UInt8 bQualityValid;
    UInt32 quality;             // 0x10 to 0x17, 0xFF00 and 0xFF01 unknown
    UInt32 duration;            // as the database counts it
    UInt8 bGpsValid;            // the GPS block holds data
    MPR::GpsInfo gps;
};
