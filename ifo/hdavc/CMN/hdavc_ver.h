// The AVCHD database library's version and identity record: per database file kind the
// version_number, maker-private version, extension-data IDs, maker ID and model code,
// and the product name and the clip maker-private data's versions, filled from the
// library parameters of the medium type.
#pragma once

#include "mpr/utils/mpr_types.h"

struct hdAvcIfo_VerBlock {
    char m_version[5];
    char m_makersPrivVersion[5];
    UInt16 m_extId1;
    UInt16 m_extId2;  // major in the high byte, minor in the low byte
    UInt16 m_makerId;
    UInt16 m_modelCode;
};

class hdAvcIfo_Ver {
public:
    // Database file kinds, the key of every lookup.
    static constexpr UInt32 kIndex = 1;
    static constexpr UInt32 kMovieObject = 2;
    static constexpr UInt32 kPlayList = 4;
    static constexpr UInt32 kClipInfo = 8;
    static constexpr UInt32 kAllKinds = kIndex | kMovieObject | kPlayList | kClipInfo;
    static constexpr UInt32 kProductNameLength = 16;
    static constexpr UInt32 kCaoDataIdLength = 8;
    // The related model family the readers accept beside the kind's own model code.
    static constexpr UInt16 kAltModelCode = 0x0410;

    explicit hdAvcIfo_Ver(UInt32 mediumType = 2) { Init(kAllKinds, mediumType); }
    void Init(UInt32 kindSet, UInt32 mediumType);

    const char* GetVersion(UInt32 kind) const { return Block(kind).m_version; }
    const char* GetMakersPrivateVersion(UInt32 kind) const { return Block(kind).m_makersPrivVersion; }
    const char* GetAltClipVersion() const { return m_altVersion; }
    UInt16 GetExtId(UInt32 kind, UInt32 which) const;
    UInt16 GetExtDataIdCode(UInt32 kind, UInt32 part) const;
    UInt16 GetMakerCode(UInt32 kind, UInt32 which) const;
    UInt16 GetAltModelCode() const { return m_altModelCode; }
    UInt16 GetCaoDataVersion() const { return m_caoDataVersion; }
    UInt16 GetFaceDataVersion() const { return m_faceDataVersion; }
    UInt16 GetGpsDataVersion() const { return m_gpsDataVersion; }
    // The 8 identifier characters (no terminator) into the destination when given.
    const char* GetCaoDataId(char* destination) const;
    // The terminated product name into the destination when given.
    const char* GetProductName(char* destination = nullptr) const;

    // Four leading decimal digits or refused (0); SetVersion changes nothing on a BD record.
    UInt32 SetVersion(UInt32 kind, const char* text);
    UInt32 SetMakersPrivDataVersion(UInt32 kind, const char* text);
    void SetExtID(UInt32 kind, UInt16 id1, UInt16 id2);
    void SetExtDataInfo(UInt32 kind, UInt16 id1, UInt8 major, UInt8 minor);
    void SetMakerInfo(UInt32 kind, UInt16 makerId, UInt16 modelCode);
    void SetAltModelCode(UInt16 code) { m_altModelCode = code; }
    void SetCaoDataVersion(UInt16 v) { m_caoDataVersion = v; }
    void SetFaceDataVersion(UInt16 v) { m_faceDataVersion = v; }
    void SetGpsDataVersion(UInt16 v) { m_gpsDataVersion = v; }
    void SetCaoDataId(const char* text);
    void SetProductName(const char* name);
    static bool IsFourDigits(const char* text);

private:
    // The block of a file kind; another kind gives the index block (numeric getters test it).
    static int BlockIndex(UInt32 kind);
    const hdAvcIfo_VerBlock& Block(UInt32 kind) const;
    hdAvcIfo_VerBlock* MutableBlock(UInt32 kind);

    hdAvcIfo_VerBlock m_blocks[4] = {};
    UInt16 m_altModelCode = 0;
    char m_altVersion[5] = {};
    char m_productName[kProductNameLength + 1] = {};
    UInt16 m_caoDataVersion = 0;
    UInt16 m_faceDataVersion = 0;
    UInt16 m_gpsDataVersion = 0;
    char m_caoDataId[kCaoDataIdLength + 1] = {};
    UInt32 mb_versionLocked = 0;
};
