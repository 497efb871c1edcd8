// EXTIF payload converters: companion payload -> client record ("master") and client
// record -> payload ("slave"), one per command and direction, and the conversions of the
// shared-memory headers whose addresses travel in payloads.
//
// Client records keep the byte layout of the command set, except where a host pointer
// (a callback, an in-process record) sits before the bytes a converter reads: there the
// pointer is widened and the bytes follow it, as the structs below lay out. Records
// without such a pointer are read at their byte offsets. Addresses of shared memory are
// logical addresses in the configuration areas, which lie below 4 GiB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/extif/extif.h"

using ExtifMasterConv = int32_t (*)(void* record, const uint8_t* payload);
using ExtifSlaveConv = int32_t (*)(uint8_t* payload, const void* record);

// By command id; null where the command has no route in that direction.
extern const ExtifMasterConv extif_masterConvTable[EXTIF_CMD_ID_NUM];
extern const ExtifSlaveConv extif_slaveConvTable[EXTIF_CMD_ID_NUM];

// Runs the command's converter; 1 when it has none. Also takes the command's time
// stamps and boot-time marks.
int32_t extif_sys_ipcm_ConvMaster(ExtifCmdDesc* desc, const uint8_t* payload);
int32_t extif_sys_ipcm_ConvSlave(ExtifCmdDesc* desc, uint8_t* payload);

// Size of the buffer a received command is converted into.
constexpr uint32_t EXTIF_RECV_RECORD_SIZE = 256;

// ---- shared-memory headers ----------------------------------------------------------------------
// Each returns 0 (and touches nothing) when the header does not lie wholly inside its
// configuration area.

// Spool header at a physical address (area 3): fills the logical twins in place; returns
// the header's logical address.
uintptr_t extif_sys_ipcm_convSpoolHeaderPhysicalToLogicalTemp(uint32_t physical);
// Refills the physical words the application owns; returns the header's physical address.
uint32_t extif_sys_ipcm_convSpoolHeaderLogicalToPhysicalTemp(void* header);
// Draw-cache header at a physical address in whichever area holds it.
uintptr_t extif_sys_ipcm_convCacheHeaderPhysicalToLogicalTemp(uint32_t physical);
uint32_t extif_sys_ipcm_convCacheHeaderLogicalToPhysicalTemp(void* header);
// Memory-information block at a physical address (area 3): converts its three arrays and
// the draw-cache headers of the first; returns the block's logical address.
uintptr_t extif_sys_ipcm_convMemoryInfoPhysicalToLogical(uint32_t physical);

// ---- state the converters keep --------------------------------------------------------------------

// Timer-counter stamps, 444 bytes: triples {start, end, end - start} and single stamps at
// fixed byte offsets per command. Read by diagnosis only.
constexpr uint32_t EXTIF_TIME_DATA_SIZE = 444;
extern uint32_t extif_time_datas[EXTIF_TIME_DATA_SIZE / 4];

// Live-view size of the last EXTIF_CMD_ID_SET_LIVEVIEW_MODE completion; 0 until then.
extern uint16_t extif_liveviewWidth;
extern uint16_t extif_liveviewHeight;

// Clears the state above, and the note that the last mute request had its mute field 0.
void extif_conv_Init();
void extif_conv_ClearMutePending();
