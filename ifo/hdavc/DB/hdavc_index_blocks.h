// The first two blocks of the index extension data: the UI application information of
// the medium (last writer, TV-system and write-protect flags, update time, disc name)
// and the table of playlists (first-playback, top-menu and title playlists by role).
#pragma once

#include <array>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_time.h"

class hdAvcIfo_UIAppInfo {
public:
    static constexpr UInt32 kCreatedLength = 310;
    static constexpr UInt8 kCharacterSet = 0x91;
    // Model families beside the configured one whose index this library takes as its own.
    static constexpr UInt16 kFamilyModelCodes[2] = {0x0400, 0x0430};

    explicit hdAvcIfo_UIAppInfo(hdAvcIfo_Ver* ver) : mp_ver(ver) { Initialize(); }
    UInt32 Initialize();
    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 SetVer(hdAvcIfo_Ver* ver);
    UInt32 ReadWrite(UInt32 mode);
    UInt32 GetLength() const { return m_length; }
    // The whole block: the length field and what it counts.
    UInt32 GetSize() const { return 4 + kCreatedLength + static_cast<UInt32>(m_trailing.size()); }
    UInt32 GetTrailingLength() const { return static_cast<UInt32>(m_trailing.size()); }
    void GetMakerCodes(UInt16* makerId, UInt16* modelCode) const;
    void SetMakerCodes(UInt16 makerId, UInt16 modelCode);
    UInt32 GetFlags(UInt8* flag1, UInt8* flag2, UInt8* flag3) const;
    UInt32 SetFlags(UInt8 flag1, UInt8 flag2, UInt8 flag3);
    // TV system 0 (60 Hz) sets flag 1, any other flag 2.
    UInt32 SetTvSystemFlags(UInt32 tvSystem, UInt8 flag3);
    UInt32 GetWriteProtectFlag(UInt8* flag) const;
    UInt32 SetWriteProtectFlag(UInt8 flag);
    UInt32 GetReference(UInt16* value) const;
    UInt32 SetRecordTime(const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                         const hdAvcIfo_DbTimeUtil::DateTimeRecord* time);
    UInt32 GetRecordDateTime(hdAvcIfo_DbTimeUtil::DateTimeRecord* time) const;
    UInt32 GetTimeZone(hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone) const;
    UInt32 SetHdavcName(UInt8 characterSet, const char* name);
    // Character set, length and the 255 name bytes.
    UInt32 GetHdavcName(UInt8* out257) const;
    // 0 own, 1 related model, 2 another model, 3 another maker.
    UInt32 CheckMaker() const;
    // The 32-byte maker area and the reserved bytes (2 after it, 1 after the date).
    const UInt8* GetProductArea() const { return m_product; }
    void GetReserved(UInt8* two, UInt8* one) const {
        two[0] = m_byte40;
        two[1] = m_byte41;
        *one = m_byte52;
    }

private:
    hdAvcIfo_File* mp_file = nullptr;
    hdAvcIfo_Ver* mp_ver;
    UInt32 m_length = kCreatedLength;
    UInt16 m_makerId = 0;
    UInt16 m_modelCode = 0;
    UInt8 m_product[32] = {};
    UInt8 m_byte40 = 0;
    UInt8 m_byte41 = 0;  // bits 7-4 as read
    UInt8 m_flag1 = 0, m_flag2 = 0, m_flag3 = 0, m_writeProtect = 0;
    UInt16 m_reference = 0xffff;
    UInt8 m_timeZone = 0;
    UInt8 m_dateTime[7] = {};
    UInt8 m_byte52 = 0;
    UInt8 m_characterSet = kCharacterSet;
    UInt8 m_nameLength = 0;
    UInt8 m_name[255] = {};
    std::vector<UInt8> m_trailing;
};

// A title entry as exchanged with callers.
struct TitleRecord {
    char name[5];
    UInt8 type;
    UInt8 bytes[2];
    UInt16 number;
};

class hdAvcIfo_TableOfPLs {
public:
    static constexpr UInt32 kCapacity = 2000;
    static constexpr UInt16 kNone = 0xffff;

    hdAvcIfo_TableOfPLs() { Initialize(); }
    UInt32 Initialize();
    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 ReadWrite(UInt32 mode);
    UInt32 GetSize() const { return 18 + 6 * FirstCount() + 6 * TopCount() + 10 * TitleCount(); }

    UInt32 AddFirstPlayback(UInt32* position, const char* name) { return AddName(m_first, position, name); }
    UInt32 AddTopMenu(UInt32* position, const char* name) { return AddName(m_top, position, name); }
    UInt32 AddTitle(UInt32* position, const TitleRecord* record);
    UInt32 RemoveFirstPlayback(UInt32 n) { return RemoveName(m_first, n); }
    UInt32 RemoveTopMenu(UInt32 n) { return RemoveName(m_top, n); }
    UInt32 RemoveTitle(UInt32 n);
    UInt16 FindFirstPlayback(const char* name) const { return FindName(m_first, name); }
    UInt16 FindTopMenu(const char* name) const { return FindName(m_top, name); }
    UInt16 FindTitle(const char* name) const;
    UInt32 GetFirstPlaybackName(UInt32 n, char* name5) const { return GetName(m_first, n, name5); }
    UInt32 GetTopMenuName(UInt32 n, char* name5) const { return GetName(m_top, n, name5); }
    UInt32 GetTitleEntry(UInt32 n, char* name5, UInt8* type) const;
    UInt32 GetTitleRecord(UInt32 n, TitleRecord* record) const;
    // The domain byte of title entry n as stored (flags and type), 0 beyond the table.
    UInt8 GetTitleDomainByte(UInt32 n) const {
        return n < m_titles.size() ? static_cast<UInt8>(m_titles[n].flags | m_titles[n].type) : 0;
    }
    UInt8 GetFirstPlaybackReserved(UInt32 n) const { return n < m_first.size() ? static_cast<UInt8>(m_first[n][5]) : 0; }
    UInt8 GetTopMenuReserved(UInt32 n) const { return n < m_top.size() ? static_cast<UInt8>(m_top[n][5]) : 0; }
    UInt32 CountType1() const { return CountType(1); }
    UInt32 CountType2() const { return CountType(2); }
    UInt16 IndexOfType1(UInt32 n) const { return IndexOfType(1, n); }
    UInt16 IndexOfType2(UInt32 n) const { return IndexOfType(2, n); }
    UInt32 GetLatestType1Title(UInt16* index, char* name5) const;
    void Renumber();
    // The title ordinal entry n carries (the index's title number from 0).
    UInt32 SetTitleOrdinal(UInt32 n, UInt16 ordinal) {
        if (n >= m_titles.size()) return 0xa0810001;
        m_titles[n].number = ordinal;
        return 0;
    }

    UInt32 FirstCount() const { return static_cast<UInt32>(m_first.size()); }
    UInt32 TopCount() const { return static_cast<UInt32>(m_top.size()); }
    UInt32 TitleCount() const { return static_cast<UInt32>(m_titles.size()); }

private:
    using NameEntry = std::array<char, 6>;  // five characters and the byte carried over
    struct TitleEntry {
        char name[5];
        UInt8 flags;  // the type bits clear
        UInt8 type;
        UInt8 bytes[2];
        UInt16 number;
    };
    UInt32 AddName(std::vector<NameEntry>& list, UInt32* position, const char* name);
    UInt32 RemoveName(std::vector<NameEntry>& list, UInt32 n);
    static UInt16 FindName(const std::vector<NameEntry>& list, const char* name);
    static UInt32 GetName(const std::vector<NameEntry>& list, UInt32 n, char* name5);
    UInt32 RwList(UInt32 mode, std::vector<NameEntry>& list);
    UInt32 CountType(UInt8 type) const;
    UInt16 IndexOfType(UInt8 type, UInt32 n) const;

    hdAvcIfo_File* mp_file = nullptr;
    std::vector<NameEntry> m_first, m_top;
    std::vector<TitleEntry> m_titles;
};
