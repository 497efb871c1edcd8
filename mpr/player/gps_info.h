// The two layouts of GPS data in the media core: PubGps::GpsInfo, the packed record the
// side-information managers and the AV index keep (all validity flags first, then the
// values; its one definition is the recording side's, in mpr/etc/pub_gps.h), and
// MPR::GpsInfo, the application's record (each flag in front of its value); the
// conversions between them, the operations that mark a record empty, and the console dump
// of the application's record.
#pragma once

#include <cstddef>

#include "mpr/etc/pub_gps.h"
#include "mpr/mprif/mpr_core_types.h"

class MonCtrl;

static_assert(offsetof(MPR::GpsInfo, latitudeRef) == 8 && offsetof(MPR::GpsInfo, dateStamp) == 58 &&
                  offsetof(MPR::GpsInfo, measureMode) == 88 && offsetof(MPR::GpsInfo, mapDatum) == 133,
              "the application's GPS record's layout");

// Every flag, value, rational, date and the application's nine map-datum characters are
// copied (the packed record's last three are left as they are); a reference is
// copied only when it is one of its values (0 or 1; the speed reference 0 to 2).
UInt32 ConvertFromPubGps(const PubGps::GpsInfo& source, MPR::GpsInfo* destination);
UInt32 ConvertToPubGps(const MPR::GpsInfo& source, PubGps::GpsInfo* destination);
// The validity flags false, the values left as they are.
UInt32 ClearGpsInfo(MPR::GpsInfo* info);
void ClearPubGpsInfo(PubGps::GpsInfo* info);
// 0 → 0x12, 1 → 0x11, 2 → 0x10, 3..7 → 0x13..0x17, others 0xFF00.
UInt32 GpsKindToCode(UInt32 kind);
// The record on the channel when `enable` is set, nothing otherwise.
void PrintGpsInfo(const MPR::GpsInfo& info, const MonCtrl& channel, bool enable);
