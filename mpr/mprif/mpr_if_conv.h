// The flat API's value conversions between the application's numbering and the media
// core's: small pure functions over constant tables; the traced ones leave a record in the
// event log (main id 246, sub id 0xE0nn towards the core, 0xE2nn from it).
#pragma once

#include "mpr/mprif/mpr_def.h"

UInt8 ConvToMprBool(UInt32 value);     // 0 gives 0, anything else 1
UInt32 ConvFromMprBool(UInt32 value);  // 0 gives 0, anything else 1
UInt32 ConvErrCdToMovEr(MPR::ErrCd code);  // unknown codes give 8
UInt32 ConvErrCdToAviEr(MPR::ErrCd code);  // unknown codes give 1
// The enumerations: 255 for a value outside the table.
UInt32 ConvToMprUtilityCommand(UInt32 command);
UInt32 ConvToMprPbSpeed(UInt32 speed);
MPR::RepairType ConvToMprRepairType(UInt32 type);
UInt32 ConvFromMprRepairType(MPR::RepairType type);
MPR::CodecType ConvToMprCodecType(UInt32 type);
MPR::VResolution ConvToMprVResolution(UInt32 definition);
// The same for the definition of a content registration, traced (0xE104).
MPR::VResolution ConvToMprVResolutionForRegistry(UInt32 definition);
MPR::ManageType ConvToMprManageType(UInt32 type);
MPR::DeviceType ConvToMprDeviceType(UInt32 type);
UInt32 ConvFromMprSelfCheckType(UInt32 type);
UInt32 ConvFromMprMediaType(UInt32 type);
UInt32 ConvFromMprNeedSalvage(UInt32 value);
UInt32 ConvFromMprNeedRepairAvi(UInt32 value);
