// MdvIf: the movie metadata (MDV) packs of an AVCHD recording, turned back into camera
// information in playback. This least form keeps only its hand-over mode and decodes
// nothing: the caller's buffers keep what they held, so an AVCHD playback reports the
// camera data and the xvYCC data it had before.
#pragma once

#include "mpr/etc/pub_gps.h"
#include "mpr/utils/mpr_types.h"

struct AriCamData;

class MdvIf {
public:
    static constexpr UInt32 kAdditionalInfoBytes = 520;
    static constexpr UInt32 kXvYccBytes = 11;

    // The hand-over mode of playback: while it is on, the packs of the picture on screen are
    // decoded as it is shown.
    void SetMdvCommDatMode(bool on, AriCamData*) { mb_commMode = on; }
    // The metadata of the displayed picture (the decoder's additional information area)
    // into the camera data and the xvYCC data.
    void GetMdvData(const UInt8* /*additionalInfo*/, AriCamData*, UInt8* /*xvYcc*/) {}
    // The GPS part of the recording's metadata.
    void SetGPSData(bool, const PubGps::GpsInfo*, bool) {}
    bool IsCommMode() const { return mb_commMode; }

private:
    bool mb_commMode = false;
};
