// The AVCHD stream writer's fixed rules: database and file-system results turned into the
// writer's media-level codes (a result missing from the tables gives the caller's
// default), the graphics type the database is given, and the recording mode and channel
// indexes of the remaining-capacity calculator.
#pragma once

#include "mpr/utils/mpr_types.h"

namespace hdavcw {

UInt32 ConvIfoErr(UInt32 code, UInt32 fallback);
UInt32 ConvDfsErr(UInt32 code, UInt32 fallback);
// pgType 0 to 4 as given, every other value 0.
UInt32 PgTypeForDatabase(UInt32 pgType);
// recMode 16 to 23 give 5, 6, 7, 4, 3, 2, 1, 0; others 255.
UInt32 RemcapModeIndex(UInt32 recMode);
// 2 channels give 0, 6 give 1, others -1.
Int32 RemcapChannelIndex(UInt32 channels);

}  // namespace hdavcw
