// The index file of the medium: header, AppInfoBDMV, the Indexes block (first playback,
// top menu, one entry per title pointing at a movie object) and the ExtensionData area
// with this library's "IDEX" block, which holds the UI information, the table of
// playlists, this maker's summaries and a map of the playlist numbers in use.
#pragma once

#include <memory>

#include "ifo/hdavc/DB/hdavc_ext_data.h"
#include "ifo/hdavc/DB/hdavc_index_blocks.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_status.h"

class hdAvcIfo_IndexExtData : public hdAvcIfo_ExtData {
public:
    static constexpr UInt32 kHeaderSize = 40;
    static constexpr UInt32 kComplete = 7;  // UI information, table of playlists, maker data
    static constexpr UInt32 kMapNumbers = 2016;

    explicit hdAvcIfo_IndexExtData(hdAvcIfo_Ver* ver);
    UInt32 Initialize();
    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 SetVer(hdAvcIfo_Ver* ver);
    UInt32 CalcLength() override { return m_length = GetDataLength() + 20; }
    UInt32 GetDataLength() const;
    UInt32 GetFullLength() const;
    UInt32 Read();
    UInt32 Prepare();
    UInt32 ReadWrite(UInt32 mode);
    UInt32 Complete();

    UInt32 GetRemainNumberCount(UInt32 kind) const;
    UInt32 GetFreeNumber(char* name5, UInt32 kind) const;
    void SetNumberUsed(UInt32 number, bool used);
    UInt32 RebuildNumberMap();

    UInt32 AddFirstPlaybackPlayList(UInt32* position, const char* name);
    UInt32 AddTopMenuPlayList(UInt32* position, const char* name);
    UInt32 AddTitlePlayList(UInt32* position, const TitleRecord* record);
    UInt32 RemoveFirstPlaybackPlayList(UInt32 n);
    UInt32 RemoveTopMenuPlayList(UInt32 n);
    UInt32 RemoveTitlePlayList(UInt32 n);
    UInt32 AddClipEntry(UInt32* position, const IndexClipRecord* record);
    UInt32 SetClipKind(UInt32 kind, const char* name);
    UInt32 SetMakerCodes(UInt16 makerId, UInt16 modelCode);
    UInt32 SetRecordTime(const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                         const hdAvcIfo_DbTimeUtil::DateTimeRecord* time);
    UInt32 SetProductName(const char* name16);
    UInt32 ClearMakerPrivate();

    // Titles by type: the n-th (from 0) type-1 or type-2 title's playlist summary. A type-2
    // title's group is 2 for a highlight playlist, else 1; group 0 in a look-up is any.
    UInt32 GetType1TitleEntry(UInt32 n, IndexVideoAttr* attr) const;
    UInt32 GetType1TitleInfo(UInt32 n, UInt32* item, UInt32* mark, UInt64* duration) const;
    UInt32 GetType2TitleInfo(UInt32 n, UInt32* item, UInt32* mark, UInt64* duration, UInt32* group) const;
    UInt32 CountType2Titles(UInt32 group) const;
    UInt32 GetType2TitleEntry(UInt32 n, UInt32 group, IndexVideoAttr* attr) const;
    UInt32 GetType2TitleName(UInt32 n, UInt32 group, char* name5, UInt16* index) const;
    // The n-th type-2 title (of the group) whose video attributes equal the key.
    UInt32 FindType2TitleByKey(UInt32 n, const IndexVideoAttr* key, UInt32 group, Int32* index, Int32* ordinal) const;
    UInt32 SumTitleEntryCounts() const;
    UInt32 SumType2EntryCounts() const;
    // The title holding overall entry e: its table index, the titles before it, e within it.
    UInt32 FindTitleByEntryNumber(UInt32 e, UInt16* index, UInt32* before, UInt32* rest) const;
    UInt32 FindType2TitleByEntryNumber(UInt32 e, UInt32 group, UInt16* index, UInt32* before, UInt32* rest) const;

    UInt32 GetState() const { return m_state; }
    void SetState(UInt32 state) { m_state = state; }
    UInt32 GetTableStart() const { return m_tableStart; }
    UInt32 GetMakersPrivateStart() const { return m_makersPrivateStart; }
    hdAvcIfo_UIAppInfo* GetUIAppInfo() { return mp_ui.get(); }
    hdAvcIfo_TableOfPLs* GetTable() { return mp_table.get(); }
    hdAvcIfo_IndexMakerPriv* GetMakerPriv() { return mp_makerPriv.get(); }
    const char* GetTypeIndicator() const { return m_typeIndicator; }
    const UInt8* GetVersion() const { return m_version; }
    const UInt8* GetReserved24() const { return m_reserved24; }

private:
    UInt32 NameCount() const;
    // The table index of the n-th type-2 title of the group (0: any), 0xFFFF when none.
    UInt16 IndexOfType2InGroup(UInt32 n, UInt32 group) const;
    UInt32 GroupOf(UInt32 index) const;
    UInt32 FindByEntryNumber(UInt8 type, UInt32 group, UInt32 e, UInt16* index, UInt32* before, UInt32* rest) const;

    char m_typeIndicator[4] = {'I', 'D', 'E', 'X'};
    UInt8 m_version[4] = {};
    UInt32 m_tableStart = 0;
    UInt32 m_makersPrivateStart = 0;
    UInt8 m_reserved24[24] = {};
    std::unique_ptr<hdAvcIfo_UIAppInfo> mp_ui;
    std::unique_ptr<hdAvcIfo_TableOfPLs> mp_table;
    std::unique_ptr<hdAvcIfo_IndexMakerPriv> mp_makerPriv;
    Int32 m_readIndex = -1;
    UInt32 m_state = kComplete;
    Int32 m_writeIndex = -1;
    UInt32 m_map[kMapNumbers / 32] = {};
};

struct IndexEntry {
    UInt8 playbackType;
    UInt16 id;  // movie object, 0xFFFF none
};

class hdAvcIfo_Index {
public:
    static constexpr UInt32 kIndexesStart = 78;
    static constexpr UInt32 kMaxTitles = 999;
    static constexpr UInt16 kNoObject = 0xffff;

    hdAvcIfo_Index(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, UInt32 deviceKind);
    hdAvcIfo_Index(const hdAvcIfo_Index&) = delete;
    hdAvcIfo_Index& operator=(const hdAvcIfo_Index&) = delete;

    void Initialize();
    UInt32 SetFile(hdAvcIfo_File* file);
    hdAvcIfo_Status* GetStatus() { return mp_status.get(); }
    UInt32 Read();
    UInt32 Write();
    UInt32 ReadWrite(UInt32 mode);
    UInt32 GetFileLength();

    UInt32 SetFirstPlayback(const IndexEntry& entry);
    UInt32 SetTopMenu(const IndexEntry& entry);
    UInt32 SetTitle(UInt32 n, const IndexEntry& entry);
    UInt32 GetFirstPlayback(IndexEntry* entry) const;
    UInt32 GetTopMenu(IndexEntry* entry) const;
    UInt32 GetTitle(UInt32 n, IndexEntry* entry) const;
    UInt32 GetTitleCount() const { return m_titleCount; }
    void RebuildTitles();
    UInt32 HasAppInfoFlag() const { return m_appInfo[0] >> 7; }
    UInt32 IsOwnExtData() const { return m_deviceKind == 4 ? 1 : mp_extData->HasOwnEntry(); }
    UInt32 SetExtDataVersion(UInt8 minor) { return mp_extData->SetOwnVersion(minor); }
    UInt32 SetProductName(const char* name16) { return mp_extData->SetProductName(name16); }
    UInt32 CheckMaker() const { return mp_extData->GetUIAppInfo()->CheckMaker(); }
    // Position -1 adds a clip summary; another rewrites the summary there.
    UInt32 UpdateClipEntry(Int32 position, const IndexClipRecord* record);
    UInt32 GetExtensionDataStart() const { return m_extStart; }
    hdAvcIfo_IndexExtData* GetExtData() { return mp_extData.get(); }
    // The stored fields as they stand, for the debug dumps.
    const char* GetTypeIndicator() const { return m_typeIndicator; }
    const char* GetVersion() const { return m_version; }
    const UInt8* GetHeaderReserved() const { return m_headerReserved; }
    UInt32 GetAppInfoLength() const { return m_appInfoLength; }
    const UInt8* GetAppInfo() const { return m_appInfo; }
    UInt32 GetIndexesLength() const { return m_indexesLength; }
    // The 12 bytes of the first-playback (-2), top-menu (-1) or title entry n.
    const UInt8* GetEntryBytes(Int32 n) const {
        return n == -2 ? m_firstPlayback : n == -1 ? m_topMenu : m_titles[n];
    }

private:
    using Entry = UInt8[12];
    static void MakeEntry(UInt8* entry, UInt8 playbackType, UInt16 id);
    static void Decode(const UInt8* entry, IndexEntry* out);

    char m_typeIndicator[4] = {};
    char m_version[4] = {};
    UInt32 m_extStart = 0;
    UInt8 m_headerReserved[24] = {};
    UInt32 m_appInfoLength = 34;
    UInt8 m_appInfo[34] = {};
    UInt32 m_indexesLength = 26;
    Entry m_firstPlayback = {};
    Entry m_topMenu = {};
    UInt16 m_titleCount = 0;
    Entry m_titles[kMaxTitles] = {};
    std::unique_ptr<hdAvcIfo_IndexExtData> mp_extData;
    hdAvcIfo_File* mp_file;
    hdAvcIfo_Ver* mp_ver;
    std::unique_ptr<hdAvcIfo_Status> mp_status;
    UInt32 m_deviceKind;
};
