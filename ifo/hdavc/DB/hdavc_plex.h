// The playlist's extension data: the ExtensionData area whose own entry points at the
// "PLEX" block, which holds the playlist metadata (who wrote the playlist, when, its
// thumbnail and name), the mark extension table and this maker's playlist data.
#pragma once

#include <memory>

#include "ifo/hdavc/DB/hdavc_db_time.h"
#include "ifo/hdavc/DB/hdavc_ext_data.h"
#include "ifo/hdavc/DB/hdavc_mpls_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_pl_mark.h"

// Only the first length bytes of name count. A name of 255 bytes fills the array and has no
// terminator, so it must not be handled as a C string.
struct PlayListName {
    UInt8 characterSet;
    UInt8 length;
    UInt8 name[255];
};

class hdAvcIfo_PlayListMeta {
public:
    // The bytes after the length field: 10 for the five 2-byte fields, 9 for time zone, record
    // time and a reserved byte, 257 for the name with its character set and length, 4 for the
    // additional length.
    static constexpr UInt32 kCreatedLength = 280;
    static constexpr UInt8 kCharacterSet = 0x91;

    hdAvcIfo_PlayListMeta(hdAvcIfo_File* file, const hdAvcIfo_Ver* ver);
    void SetFile(hdAvcIfo_File* file) { mp_file = file; }
    void Reset();

    void SetMaker(UInt16 makerId, UInt16 modelCode);
    void GetMaker(UInt16* makerId, UInt16* modelCode) const;
    void SetProfile(UInt16 profile) { m_profile = profile; }
    UInt16 GetProfile() const { return m_profile; }
    void SetThumbnailIndex(UInt16 index) { m_thumbnail = index; }
    UInt16 GetThumbnailIndex() const { return m_thumbnail; }
    UInt8 GetReserved() const { return m_reserved22; }
    // High byte first, as in the file: bytes 0x12, 0x34 give 0x1234.
    UInt16 GetReserved2() const { return static_cast<UInt16>(m_reserved10[0] << 8 | m_reserved10[1]); }
    UInt32 GetAdditionalLength() const { return m_additionalLength; }
    UInt32 GetLength() const { return m_length; }
    void SetTimeZone(const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone);
    void SetRecordTime(const hdAvcIfo_DbTimeUtil::DateTimeRecord* time);
    void GetTimeZone(hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone) const;
    void GetRecordTime(hdAvcIfo_DbTimeUtil::DateTimeRecord* time) const;
    // At most 255 bytes of the text.
    UInt32 SetName(UInt8 characterSet, const char* text);
    UInt32 GetName(PlayListName* name) const;
    // 0 own, 1 related model, 2 another model, 3 another maker.
    UInt32 CheckMaker() const;
    UInt32 RwMeta(UInt32 mode);
    // The block's bytes: the length field and what it counts.
    UInt32 GetSize() const { return 4 + m_length; }

private:
    // The file and the version source are borrowed and must outlive this object; only the file can
    // be exchanged later.
    hdAvcIfo_File* mp_file;
    const hdAvcIfo_Ver* mp_ver;
    UInt32 m_length = kCreatedLength;
    UInt16 m_makerId = 0;
    UInt16 m_modelCode = 0;
    UInt16 m_profile = 0;
    UInt8 m_reserved10[2] = {};
    UInt16 m_thumbnail = 0xffff;
    UInt8 m_timeZone = 0;
    UInt8 m_recordTime[7] = {};
    UInt8 m_reserved22 = 0;
    PlayListName m_name{};
    UInt32 m_additionalLength = 0;
};

// Owns the three parts and, through its base, the entry table that leads to them. After a failed
// construction GetMeta, GetMarkExt and GetMakerPriv return null, so GetInitResult has to be
// checked before their results are used.
class hdAvcIfo_PlayListExtData : public hdAvcIfo_ExtData {
public:
    // 4 bytes type indicator, 4 reserved, two 4-byte offsets and 24 reserved: 4 + 4 + 8 + 24 = 40.
    static constexpr UInt32 kHeaderSize = 40;
    // Bits 1, 2 and 4, in this order.
    static constexpr UInt32 kComplete = 7;  // metadata, mark extension, maker data

    hdAvcIfo_PlayListExtData(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, UInt32 markCapacity);
    // 0, or the allocation failure of the constructor (the object then holds no parts).
    UInt32 GetInitResult() const { return m_initResult; }
    // The result depends on the flags, the metadata length and the mark table, so it has to be
    // calculated again after one of them changes.
    UInt32 CalcLength() override { return m_length = 20 + GetSize(); }
    UInt32 SetFile(hdAvcIfo_File* file);

    UInt32 Reset();
    UInt32 EnsureComplete();
    UInt32 SetMaker(UInt16 makerId, UInt16 modelCode);
    UInt32 SetRecordTime(const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                         const hdAvcIfo_DbTimeUtil::DateTimeRecord* time);
    UInt32 SetProductName(const char* text);
    UInt32 AddMarkExt(UInt32* index, const PlayListMarkExtEntry* source);
    void GetReserved(UInt8* bytes4) const;
    void GetReserved2(UInt8* bytes24) const;
    UInt32 GetSize() const;
    UInt32 GetSizeFor(UInt32 marks) const;
    UInt32 RwBody(UInt32 mode);
    UInt32 WriteExt();
    UInt32 ReadExt();

    UInt32 GetFlags() const { return m_flags; }
    // A value other than 7 leaves the maker data out of the size and of a write; the metadata and
    // the mark table are written regardless.
    void SetFlags(UInt32 flags) { m_flags = flags; }
    // Both offsets are those of the last read or write, counted from the block's start, and 0
    // after Reset. In a file read, 0 means that the part is absent and is passed over.
    UInt32 GetMarkMetaStart() const { return m_markMetaStart; }
    UInt32 GetMakersPrivateStart() const { return m_makersPrivateStart; }
    hdAvcIfo_PlayListMeta* GetMeta() { return mp_meta.get(); }
    hdAvcIfo_PlayListMarkExt* GetMarkExt() { return mp_markExt.get(); }
    hdAvcIfo_MplsMakerPriv* GetMakerPriv() { return mp_makerPriv.get(); }
    // Four characters without a terminator: compare them with memcmp, not strcmp.
    const char* GetTypeIndicator() const { return m_typeIndicator; }

private:
    bool HasBlocks() const { return mp_meta && mp_markExt && mp_makerPriv; }

    UInt32 m_initResult = 0;
    std::unique_ptr<hdAvcIfo_PlayListMeta> mp_meta;
    std::unique_ptr<hdAvcIfo_PlayListMarkExt> mp_markExt;
    std::unique_ptr<hdAvcIfo_MplsMakerPriv> mp_makerPriv;
    char m_typeIndicator[4] = {'P', 'L', 'E', 'X'};
    UInt8 m_reserved4[4] = {};
    UInt32 m_markMetaStart = 0;
    UInt32 m_makersPrivateStart = 0;
    UInt8 m_reserved24[24] = {};
    UInt32 m_flags = kComplete;
    // Place of the own entry in the table ReadExt last searched with success; -1 before that and
    // after Reset. A failed search leaves the earlier value.
    Int32 m_readIndex = -1;
    Int32 m_writeIndex = -1;
};
