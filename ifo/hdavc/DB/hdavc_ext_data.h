// The two nested areas every database file may carry: the ExtensionData area at the end
// of the file (a header, entries naming data blocks by two identifiers, the blocks) and
// the MakersPrivateData area inside the extension data (maker entries and their blocks).
// The library keeps and writes only its own entry of each; foreign ones are dropped.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_File;
class hdAvcIfo_Ver;

struct ExtDataEntry {
    UInt16 id1;
    UInt16 id2;  // major << 8 | minor
    UInt32 startAddress;
    UInt32 length;
};

class hdAvcIfo_ExtData {
public:
    static constexpr UInt32 kCapacity = 1;
    static constexpr UInt32 kOwnBlockStart = 24;  // 12 header bytes and one 12-byte entry

    explicit hdAvcIfo_ExtData(UInt32 fileKind = 1);
    virtual ~hdAvcIfo_ExtData() = default;

    virtual UInt32 CalcLength();
    virtual UInt16 GetId1() const;
    virtual UInt16 GetId2Major() const;
    virtual UInt16 GetId2Minor() const;

    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 SetVer(hdAvcIfo_Ver* ver);
    UInt32 InitHeader();
    UInt32 AddEntry(UInt32* index, UInt16 id1, UInt16 major, UInt16 minor, UInt32 length);
    UInt32 SetEntryLength(UInt32 index, UInt32 length);
    // Before a write: this library's entry (its ID1 and major) takes the block's length, or,
    // when the area holds none, a new one is added with it. 0 and the entry's index in
    // `index`, or the entry's error.
    UInt32 SetOwnEntry(UInt32 length, Int32* index);
    UInt32 GetEntry(UInt32 index, UInt16* id1, UInt16* major, UInt16* minor, UInt32* start, UInt32* length) const;
    UInt32 GetEntryId(UInt32 index, UInt16* id1, UInt16* major, UInt16* minor) const;
    UInt32 SetOwnVersion(UInt16 minor);
    UInt32 HasOwnEntry() const;
    void GetReserved(UInt8* bytes) const;
    void SetReserved(const UInt8* bytes);
    UInt32 Rw(UInt32 mode);
    UInt32 Read() { return Rw(1); }
    UInt32 Write();

    UInt32 GetLength() const { return m_length; }
    UInt32 GetDataBlockStart() const { return m_dataBlockStart; }
    UInt32 GetEntryCount() const { return m_numberOfEntries; }

protected:
    UInt32 m_fileKind;
    hdAvcIfo_File* mp_file;  // not owned
    hdAvcIfo_Ver* mp_ver;    // not owned
    UInt32 m_length;
    UInt32 m_dataBlockStart;
    UInt8 m_reserved[3];
    UInt8 m_numberOfEntries;
    ExtDataEntry m_entries[kCapacity];

private:
    // The first entry with this library's ID1 (and major), -1 when none.
    Int32 FindOwn(bool majorToo) const;
};

// The movie object file's extension data: its own entry without a data block.
class hdAvcIfo_MobjExtData : public hdAvcIfo_ExtData {
public:
    hdAvcIfo_MobjExtData() : hdAvcIfo_ExtData(2) {}
    UInt32 CalcLength() override { return m_length = 0; }
    UInt32 Read();
    UInt32 Write();

private:
    Int32 m_ownIndex = -1;
};

struct MakerEntry {
    UInt16 makerId;
    UInt16 modelCode;
    UInt32 startAddress;
    UInt32 length;
};

class hdAvcIfo_MakersPrivate {
public:
    static constexpr UInt32 kOwnBlockStart = 24;
    // Model families beside the configured one whose data this library reads as its own.
    static constexpr UInt16 kFamilyModelCodes[2] = {0x0400, 0x0430};

    explicit hdAvcIfo_MakersPrivate(UInt32 fileKind = 1);
    virtual ~hdAvcIfo_MakersPrivate() = default;

    virtual UInt16 GetMakerID() const;
    virtual UInt16 GetMakerModelCode() const;

    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 SetVer(hdAvcIfo_Ver* ver);
    void InitHeader();
    UInt32 GetMakerEntry(UInt32 index, MakerEntry* entry) const;
    UInt32 SetMakerEntry(UInt32 index, const MakerEntry* entry);
    UInt32 SetMakerEntryLength(UInt32 index, UInt32 length);
    UInt32 AddMakerEntry(UInt32* index, const MakerEntry* entry);
    UInt32 DeleteMakerEntry(UInt32 index);
    void UpdateLength();
    void GetReserved(UInt8* bytes) const;
    // 0xa0ff0001 (not an error) when the area holds no maker-private data.
    UInt32 Rw(UInt32 mode);
    // Maker entry 0 is this maker's, of this model family.
    bool IsOwnMaker() const;

    UInt32 GetLength() const { return m_length; }
    UInt32 GetStoredEntryCount() const { return m_numberOfEntries; }
    UInt32 GetDataBlockStart() const { return m_dataBlockStart; }

protected:
    UInt32 m_fileKind;
    hdAvcIfo_File* mp_file;  // not owned
    hdAvcIfo_Ver* mp_ver;    // not owned

private:
    UInt32 m_length;
    UInt32 m_dataBlockStart;
    UInt8 m_reserved[3];
    UInt8 m_numberOfEntries;  // entries held: 0 or 1
    MakerEntry m_entry;
};
