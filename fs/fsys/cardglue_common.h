// Private to the card glue: what the Vexa Card and the SD/MMC halves share.
#pragma once

#include <cstdint>

#include "fs/fsys/fsys_dep.h"
#include "platform/bytes/byte_order.h"

// The medium check every hook runs first: the snapshot taken at open; 0 also sets "nom".
int32_t cardglue_MediaCheck(FsysDrive* drive);
void cardglue_TakeSnapshot(FsysDepDeviceState* state);
void cardglue_ClearSnapshot(FsysDepDeviceState* state);
// The power cycle after a format: a wait of `lead_ms`, the power pin low for a second,
// high, half a second; a removal during a wait answers 0x80010002, a GPIO failure prints
// `failure` with the line and answers 0x80000088.
int32_t cardglue_PowerCycle(FsysDrive* drive, uint32_t lead_ms, const char* failure);
// Closes the state's block device; a failed close is recorded, printed with `failure` and
// the line, and answers 0x80000088. `history` also enters it in the device error history.
int32_t cardglue_CloseBlock(FsysDrive* drive, const char* failure, bool history);
// Percent of a format from the driver's {total, done}: at most 99.
int32_t cardglue_FormatPercent(uint32_t total, uint32_t done);
// The format-time estimates {quick, full, mount} of a card of `total` sectors and rate class
// `rate`, traced under the device-layer switch bit `trace_bit` with `tag`.
int32_t cardglue_FormatTime(uint32_t total, uint32_t rate, uint32_t trace_bit, const char* tag, uint32_t out[3]);

extern const FsysTypeHandler g_fsysDepVxHandler;
extern const FsysTypeHandler g_fsysDepMmcpHandler;
