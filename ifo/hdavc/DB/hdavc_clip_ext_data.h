// The clip's extension data: the ExtensionData area whose own entry points at the "CLEX"
// block, which holds the ClipInfo extension, the ProgramInfo extension and the clip's
// MakersPrivateData area with this maker's clip data.
#pragma once

#include <memory>

#include "ifo/hdavc/DB/hdavc_clip_blocks.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_ext_data.h"

// Owns its three parts; the raw pointers handed out by the getters stay valid only as long as this
// object does. The file and version pointers come from the caller.
class hdAvcIfo_ClipExtData : public hdAvcIfo_ExtData {
public:
    // Type indicator 4, reserved 4, two offsets of 4 each and reserved 24 bytes make 40.
    static constexpr UInt32 kHeaderSize = 40;
    static constexpr UInt32 kComplete = 7;  // ClipInfo extension, ProgramInfo extension, maker data

    hdAvcIfo_ClipExtData(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, UInt32 streamCapacity, const UInt8* makerParams);

    // Refreshes m_length as well as returning it: a block of 200 bytes gives 220. The result
    // follows the current flags, since GetSize(0) leaves out maker data unless they are complete.
    UInt32 CalcLength() override { return m_length = 20 + GetSize(0); }

    UInt32 Reset();
    UInt32 GetSize(UInt32 flag);
    UInt32 Prepare(UInt8 horizontalSize);
    UInt32 SetStreamCodingInfo(const ProgramStreamExt& video);
    UInt32 RwBody(UInt32 mode);
    UInt32 WriteExt();
    UInt32 ReadExt();
    void GetReserved4(UInt8* bytes) const;
    void SetReserved4(const UInt8* bytes);
    void GetReserved24(UInt8* bytes) const;
    void SetReserved24(const UInt8* bytes);
    UInt32 AddFaceRecords(UInt32 count, UInt32 timescale, const UInt8* engineInfo, const FaceRecord* records);
    UInt32 SetProductName(const char* name);
    void SetMakerCodes(UInt16 makerId, UInt16 modelCode);
    UInt32 Compact();

    bool IsEnabled() const { return m_flags != 0; }
    // Clears only the flags; the parts keep their contents, and Prepare with a nonzero size can
    // switch the block on again.
    void Disable() { m_flags = 0; }
    UInt32 GetFlags() const { return m_flags; }
    UInt32 GetProgramInfoExtStart() const { return m_programInfoExtStart; }
    UInt32 GetMakersPrivateStart() const { return m_makersPrivateStart; }
    hdAvcIfo_ClipInfoExt* GetClipInfoExt() { return mp_clipInfoExt.get(); }
    hdAvcIfo_ProgramInfoExt* GetProgramInfoExt() { return mp_programInfoExt.get(); }
    hdAvcIfo_ClpiMakerPriv* GetMakerPriv() { return mp_makerPriv.get(); }
    const char* GetTypeIndicator() const { return m_typeIndicator; }

private:
    std::unique_ptr<hdAvcIfo_ClipInfoExt> mp_clipInfoExt;
    std::unique_ptr<hdAvcIfo_ProgramInfoExt> mp_programInfoExt;
    std::unique_ptr<hdAvcIfo_ClpiMakerPriv> mp_makerPriv;
    char m_typeIndicator[4] = {'C', 'L', 'E', 'X'};
    UInt8 m_reserved4[4] = {};
    // Both offsets are relative to the start of the CLEX block, and 0 means that the part is
    // absent.
    UInt32 m_programInfoExtStart = 0;
    UInt32 m_makersPrivateStart = 0;
    UInt8 m_reserved24[24] = {};
    UInt32 m_flags = kComplete;
    // Table positions of the block's entry, -1 after construction and after Reset.
    Int32 m_readIndex = -1;
    Int32 m_writeIndex = -1;
};
