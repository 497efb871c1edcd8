// The AVCHD database library's tunable limits, defaults and identity values. Each lives in
// one-byte items of the backup store (most significant byte first for wider values), is
// read afresh on every call and falls back to a built-in default when the store cannot be
// read or holds 0, so the library works with an empty store.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Param {
public:
    // Device kinds as the configuration reports them.
    static constexpr UInt32 kDvd = 0;
    static constexpr UInt32 kBd = 4;
    // The item that disc media read in place of their own items.
    static constexpr UInt32 kDiscItem = 0x101ff00;

    // Assemble two or three consecutive items; the first failing read's result.
    static UInt32 Read16(UInt32 firstItem, UInt32* value);
    static UInt32 Read24(UInt32 firstItem, UInt32* value);

    // ---- medium-dependent limits ----
    static UInt32 GetMaxEpFineNum(UInt32 deviceKind);
    static UInt32 GetMaxEpCoarseNum(UInt32 deviceKind);
    static UInt32 GetRecEpFineMargin(UInt32 deviceKind);
    static UInt32 GetRecEpCoarseMargin(UInt32 deviceKind);
    static UInt32 GetRecInfoSizeMargin(UInt32 deviceKind);
    static UInt32 GetRecPlayListMargin(UInt32 deviceKind);
    static UInt32 GetMaxRecDuration(UInt32 deviceKind);
    static UInt32 GetMinFreeSpace(UInt32 deviceKind);
    static UInt32 GetFormatTime(UInt32 deviceKind);
    static UInt32 GetRecMinCount(UInt32 deviceKind);
    static UInt32 GetMenuBase(UInt32 deviceKind);
    static UInt32 GetMenuFactor(UInt32 deviceKind);
    static UInt32 GetMenuCoefA(UInt32 deviceKind, UInt32 menuKind);
    static UInt32 GetMenuCoefB(UInt32 deviceKind, UInt32 menuKind);
    static UInt32 GetMenuCoefC(UInt32 deviceKind, UInt32 menuKind);
    static UInt32 GetMenuCoefD(UInt32 deviceKind, UInt32 menuKind);
    static UInt32 GetMenuCoefE(UInt32 deviceKind, UInt32 menuKind);

    // ---- medium-independent values ----
    static UInt16 GetMaxClipNum();
    static UInt32 GetPacketUnit();
    static UInt32 GetWriteRetryCount();  // a stored 0 is 0; a failed read 1
    static UInt32 GetReserveSpace();
    static UInt32 GetMenuBufferSize();
    static UInt32 GetMenuBufferUnit();
    static UInt32 GetMenuBufferCount();
    static UInt32 GetMenuSectorSize();
    static UInt32 GetMenuPageLimit();
    static UInt32 GetMaxMenuItems();
    static UInt32 GetRecCountThreshold();
    static UInt32 GetRecCheckCount();
    static UInt32 GetDubStepWeight();
    static UInt32 GetDubMargin();
    static UInt32 GetDubSplitDuration();

    // ---- flags: one bit of the monitor item or of the operation item ----
    static bool GetMonFlagBit0();  // true when the item cannot be read
    static bool GetMonFlagBit1();
    static bool GetMonFlagBit2();
    static bool GetMonFlagBit3();
    static bool GetMonFlagBit4();
    static bool GetMonFlagBit5();
    static bool GetMonFlagBit6();
    static bool GetOpFlagBit0();
    static bool GetOpFlagBit1();
    static bool GetOpFlagBit2();
    static bool GetOpFlagBit4();
    static bool GetOpFlagBit5();
    static bool GetOpFlagBit6();
    static bool GetOpFlagBit7();
    // The log's stop-on-error switch: bit 4 of the operation item.
    static bool IsCommandErrorStop() { return GetOpFlagBit4(); }
    // Debug switches of a recording: no end-of-sequence code (bit 0), the picture widths
    // 1920 and 1440 exchanged (bit 6), the High profile for the Main (bit 7).
    static bool IsNoEndOfSeq() { return GetOpFlagBit0(); }
    static bool IsSwapRecWidth() { return GetOpFlagBit6(); }
    static bool IsSwapRecProfile() { return GetOpFlagBit7(); }
    // The menu clip of a finalization is of application type 2 (bit 2), else 1.
    static bool IsMenuAppType2() { return GetOpFlagBit2(); }

    // ---- identity values ----
    static UInt16 GetMakerId();
    static UInt16 GetMakerModelCode();
    static UInt16 GetExtDataId1(UInt32 deviceKind);
    static UInt8 GetExtDataId2High(UInt32 deviceKind);
    static UInt8 GetExtDataId2Low(UInt32 deviceKind);
    // Four characters (no terminator) into the buffer; a null buffer writes nothing.
    static void GetFormatVersion(UInt32 deviceKind, char* buffer);
    static void GetIndexPrivDataVersion(UInt32 deviceKind, char* buffer);
    static void GetPlayListPrivDataVersion(UInt32 deviceKind, char* buffer);
    static void GetClipPrivDataVersion(UInt32 deviceKind, char* buffer);
    static UInt16 GetCaoDataVersion();
    static UInt16 GetFaceDataVersion();
    static UInt16 GetGpsDataVersion();
    // Twelve bytes into the buffer.
    static void GetModelName(char* buffer);

    static constexpr UInt16 kDefaultMakerId = 0x0103;
    static constexpr UInt16 kDefaultModelCode = 0x0420;
    static const char kDefaultModelName[12];
};
