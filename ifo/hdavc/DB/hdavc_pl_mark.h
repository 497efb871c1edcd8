// The marks of a playlist: the PlayListMark block (14-byte records kept in file byte
// order, with the positions of the entry marks derived from it) and the mark extension
// table of the playlist's extension data (one 66-byte maker record per mark). Mark i and
// extension record i always belong together; neither table sorts, the playlist keeps the
// marks ordered by (play item, time stamp) and the searches rely on it.
#pragma once

#include <vector>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_time.h"
#include "ifo/hdavc/DB/hdavc_zeroed_table.h"
#include "mpr/utils/mpr_types.h"

struct PlayListMarkEntry {
    UInt8 reserved;
    UInt8 mark_type;  // 1 entry mark
    UInt16 ref_to_PlayItem_id;
    UInt32 mark_time_stamp;
    UInt16 entry_ES_PID;  // 0xFFFF none
    UInt32 duration;
};

class hdAvcIfo_PlayListMark {
public:
    static constexpr UInt32 kRecordSize = 14;
    static constexpr UInt8 kEntryMark = 1;

    hdAvcIfo_PlayListMark(hdAvcIfo_File* file, UInt32 capacity);
    // 0, or the allocation failure of the constructor.
    UInt32 GetInitResult() const { return m_initResult; }
    static void InitEntry(PlayListMarkEntry* entry);
    void SetFile(hdAvcIfo_File* file) { mp_file = file; }

    void Reset();
    UInt32 GetMark(UInt32 n, PlayListMarkEntry* entry) const;
    UInt32 SetMark(UInt32 n, const PlayListMarkEntry* entry);
    UInt32 AddMark(const PlayListMarkEntry* entry, UInt32* index);
    UInt32 InsertMark(UInt32 n, const PlayListMarkEntry* entry);
    UInt32 DeleteMark(UInt32 n);
    // The first mark at exactly (item, time) moves; nothing found is no failure.
    UInt32 MoveMark(UInt16 item, UInt32 time, UInt16 newItem, UInt32 newTime);
    // The mark equal to the key (with exact 0 the one before it), else the last mark before
    // the key, 0 when the key precedes every mark.
    UInt32 FindMark(UInt32 exact, UInt16 item, UInt32 time, Int32* index) const;
    UInt32 GetEntryMark(UInt32 k, PlayListMarkEntry* entry) const;
    UInt32 GetEntryMarkIndex(UInt32 k, UInt32* index) const;
    // The entry mark at or before mark n; no entry mark at all: 0xa0510002.
    UInt32 GetEntryMarkNumber(UInt32 n, UInt32* k) const;
    bool IsWithinCapacity() const { return m_count <= m_capacity; }
    static UInt32 GetLength(UInt32 n) { return 2 + kRecordSize * n; }
    UInt32 GetSize() const { return 6 + kRecordSize * m_count; }
    UInt32 GetCount() const { return m_count; }
    UInt32 GetEntryMarkCount() const { return m_entryCount; }
    UInt32 GetCapacity() const { return m_capacity; }

    UInt32 RwMarks(UInt32 mode);
    UInt32 Write() { return RwMarks(0); }
    UInt32 Read() { return RwMarks(1); }

private:
    void Decode(UInt32 n, PlayListMarkEntry* entry) const;
    void Encode(UInt32 n, const PlayListMarkEntry& entry);
    // Below (-1), equal (0) or after (1) mark n.
    int Compare(UInt16 item, UInt32 time, UInt32 n) const;
    void RebuildEntryIndex();

    hdAvcIfo_File* mp_file;
    UInt32 m_initResult = 0;
    UInt32 m_length = 2;
    UInt16 m_count = 0;
    UInt16 m_entryCount = 0;
    std::vector<UInt8> m_marks;
    std::vector<UInt16> m_entryIndex;
    UInt32 m_capacity;
};

// The stream position of a mark as the maker stores it.
struct MarkMakersInformation {
    UInt16 marker;  // 0xFFFF present
    UInt8 reserved1[2];
    UInt32 lsn;
    UInt16 Offset;
    UInt16 SectorCount;
    UInt8 reserved2[4];
};

struct PlayListMarkExtEntry {
    UInt16 maker_ID;
    UInt16 mark_model_code;
    UInt8 reserved[4];  // the three low bits of the last byte held apart below
    UInt8 pulldown;
    UInt8 mark_write_protect_flag;
    UInt16 ref_to_mark_thumbnail_index;
    UInt8 time_zone;
    UInt8 record_time_and_date[7];
    UInt8 mark_character_set;
    UInt8 mark_name_length;
    UInt8 mark_name[24];
    MarkMakersInformation MakersInformation;
    UInt8 TimeCode[4];
    UInt8 reserved2[2];
};

struct MarkName {
    UInt8 characterSet;
    UInt8 length;
    UInt8 name[24];
};

class hdAvcIfo_PlayListMarkExt {
public:
    static constexpr UInt32 kRecordSize = 66;
    static constexpr UInt32 kNameSize = 24;
    static constexpr UInt8 kCharacterSet = 0x91;
    static constexpr UInt16 kFamilyModelCodes[2] = {0x0400, 0x0430};

    hdAvcIfo_PlayListMarkExt(hdAvcIfo_File* file, const hdAvcIfo_Ver* ver, UInt32 capacity);
    UInt32 GetInitResult() const { return m_initResult; }
    void InitEntry(PlayListMarkExtEntry* entry) const;
    void SetFile(hdAvcIfo_File* file) { mp_file = file; }

    void Reset();
    UInt32 AddEntry(UInt32* index, const PlayListMarkExtEntry* source);
    UInt32 InsertEntry(UInt32 n, const PlayListMarkExtEntry* source);
    UInt32 DeleteEntry(UInt32 n);
    UInt32 SetEntry(UInt32 n, const PlayListMarkExtEntry* source);
    UInt32 GetEntry(UInt32 n, PlayListMarkExtEntry* destination) const;

    UInt32 SetMaker(UInt32 n, UInt16 makerId, UInt16 modelCode);
    UInt32 GetMaker(UInt32 n, UInt16* makerId, UInt16* modelCode) const;
    // 0, 1 and 2 are stored as given, any other value as 3.
    UInt32 SetPulldown(UInt32 n, UInt8 value);
    UInt32 GetPulldown(UInt32 n, UInt8* value) const;
    UInt32 SetWriteProtect(UInt32 n, UInt8 flag);
    UInt32 GetWriteProtectFlag(UInt32 n, bool* isProtected) const;
    UInt32 SetThumbnailIndex(UInt32 n, UInt16 value);
    UInt32 GetThumbnailIndex(UInt32 n, UInt16* value) const;
    UInt32 SetTimeZone(UInt32 n, const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone);
    UInt32 SetRecordTime(UInt32 n, const hdAvcIfo_DbTimeUtil::DateTimeRecord* time);
    UInt32 SetTimeInfo(UInt32 n, const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                       const hdAvcIfo_DbTimeUtil::DateTimeRecord* time);
    UInt32 GetTimeZone(UInt32 n, hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone) const;
    UInt32 GetRecordTime(UInt32 n, hdAvcIfo_DbTimeUtil::DateTimeRecord* time) const;
    // At most 24 bytes of the text, zero padded.
    UInt32 SetName(UInt32 n, UInt8 characterSet, const char* text);
    UInt32 GetName(UInt32 n, MarkName* name) const;
    UInt32 SetMakersInformation(UInt32 n, const MarkMakersInformation* block);
    UInt32 GetMakersInformation(UInt32 n, MarkMakersInformation* block) const;
    UInt32 GetReserved(UInt32 n, UInt8* bytes4) const;
    UInt32 GetTimeCode(UInt32 n, UInt8* bytes4) const;
    UInt32 GetReserved2(UInt32 n, UInt8* bytes2) const;

    UInt32 GetLength(UInt32* length) const;
    UInt32 GetCount(UInt16* count) const;
    UInt32 SetLength(UInt32 length);
    UInt32 SetCount(UInt16 count);
    static UInt32 GetSize(UInt32 n) { return 6 + kRecordSize * n; }
    UInt32 GetSize() const { return GetSize(m_count); }
    UInt32 GetCapacity() const { return m_capacity; }

    // worst set: 3 any other maker, 2 any other model, 1 any related model, else 0;
    // worst clear: 0 empty or any own, 1 any related, 2 any other model, else 3.
    UInt32 CheckMakers(bool worst) const;
    UInt32 RwEntries(UInt32 mode);

private:
    // The record n below the count, else null.
    PlayListMarkExtEntry* At(UInt32 n);
    const PlayListMarkExtEntry* At(UInt32 n) const;
    UInt32 Fill(UInt32 n, const PlayListMarkExtEntry* source);
    UInt32 RwEntry(UInt32 mode, PlayListMarkExtEntry* e);

    hdAvcIfo_File* mp_file;
    const hdAvcIfo_Ver* mp_ver;
    UInt32 m_initResult = 0;
    UInt32 m_length = 2;
    UInt16 m_count = 0;
    hdAvcIfo_ZeroedTable<PlayListMarkExtEntry> m_entries;
    UInt32 m_capacity;
};
