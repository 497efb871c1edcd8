// One playlist file: its 40-byte header, the AppInfoPlayList block and one object per
// block in file order (PlayList with its play items, stream tables and sub paths, the
// PlayListMark block, the playlist extension data), the file-level read and write, and
// the edits that keep play items, streams and marks in step.
#pragma once

#include <memory>

#include "ifo/hdavc/DB/hdavc_pl_mark.h"
#include "ifo/hdavc/DB/hdavc_playlist_block.h"
#include "ifo/hdavc/DB/hdavc_plex.h"
#include "ifo/hdavc/DB/hdavc_status.h"

// The capacities a playlist is built with: play items - 2, video, audio, PG and IG streams
// per play item, sub paths, marks - 2.
struct PlayListLimits {
    UInt32 playItemsMinus2, video, audio, pg, ig, subPaths, marksMinus2;
    static PlayListLimits Default(UInt32 deviceKind) {
        return deviceKind == 4 ? PlayListLimits{999, 1, 8, 8, 2, 255, 999} : PlayListLimits{999, 1, 4, 2, 2, 255, 999};
    }
};

struct AppInfoDesc {
    UInt32 length;
    UInt8 playbackType;
    UInt16 playbackCount;
    UInt8 uoFlags[hdAvcIfo_UO::kFlagCount];
    UInt8 randomAccess;
};

// The fields of a play item a recording or an edit gives.
struct PlayItemDesc {
    char clipName[5];
    UInt8 connectionCondition;
    UInt8 refToStcId;
    UInt32 inTime;
    UInt32 outTime;
    UInt8 stillMode;
    UInt16 stillTime;
    UInt8 randomAccess;
};

// The second play item record: the fields a recording leaves at their defaults.
struct PlayItemDescExt {
    UInt16 length;  // filled on reading only
    char codecIdentifier[4];
    UInt16 field;  // reserved bits and is_multi_angle as stored (connection condition bits apart)
    UInt8 uoMaskTable[8];
    UInt8 reservedBits;  // the 7 bits after the random access flag
};

// The PlayListMark block's header: its length and its two counts.
struct PlayListMarkHeader {
    UInt32 length;
    UInt16 number_of_PlayList_marks;
    UInt16 number_of_entry_marks;
};

// A mark as added: position, type and the record date-time of its extension record.
struct PlayListMarkDesc {
    UInt32 timeStamp;
    UInt32 playItem;
    UInt32 markType;
    hdAvcIfo_DbTimeUtil::TimeZoneRecord timeZone;
    hdAvcIfo_DbTimeUtil::DateTimeRecord dateTime;
};

// The second mark record: the mark's other fields and a whole extension record.
struct PlayListMarkDescExt {
    UInt8 reserved;
    UInt16 entryEsPid;
    UInt32 duration;
    PlayListMarkExtEntry ext;
};

struct AudioAttributes {
    UInt8 codingType, reserved, presentationType, samplingFrequency;
    UInt8 language[3];
};

class hdAvcIfo_Mpls {
public:
    static constexpr UInt32 kHeaderSize = 40;
    static constexpr UInt32 kPlayListStart = 58;
    static constexpr UInt32 kExtHeaderSize = 24;  // the area header with its single entry

    hdAvcIfo_Mpls(hdAvcIfo_File* file, const char* name, hdAvcIfo_Ver* ver, UInt32 deviceKind,
                  const PlayListLimits& limits);
    hdAvcIfo_Mpls(const hdAvcIfo_Mpls&) = delete;
    hdAvcIfo_Mpls& operator=(const hdAvcIfo_Mpls&) = delete;

    bool IsBuilt() const { return m_constructError == 0; }
    UInt32 GetConstructError() const { return m_constructError; }
    void Initialize(const char* name);
    UInt32 SetFile(hdAvcIfo_File* file);
    hdAvcIfo_Status* GetStatus() { return mp_status.get(); }

    UInt32 Read();
    UInt32 Write();
    UInt32 ReadWrite(UInt32 mode);
    UInt32 GetFileLength();

    const char* GetName() const { return m_name; }
    UInt32 SetName(const char* name);
    UInt32 SetAppInfoPlayList(const AppInfoDesc* desc);
    UInt32 GetUOMask(UInt8* flags) const;
    UInt32 SetUOMask(const UInt8* flags);
    UInt8 GetPlaybackType() const { return m_playbackType; }
    UInt32 GetPlayListMarkStartAddress();
    UInt32 GetExtensionDataStartAddress();
    UInt32 GetStartAddress(UInt32 which) const { return which < 3 ? m_startAddress[which] : 0; }
    bool IsValid() const;
    UInt64 GetTotalDuration() const { return mp_playList->GetTotalDuration(); }
    UInt32 IsOwnExtData() const { return m_deviceKind == 4 ? 1 : mp_extData->HasOwnEntry(); }
    UInt32 CheckMetaMaker() const { return mp_extData->GetMeta()->CheckMaker(); }
    UInt32 SetProductName(const char* name16);
    UInt32 GetProductName(char* name16) const;

    // Play items.
    UInt32 GetPlayItemCount() const { return mp_playList->GetPlayItemCount(); }
    UInt32 AddPlayItemGI(UInt32* index, const PlayItemDesc* desc, const PlayItemDescExt* ext = nullptr);
    UInt32 GetPlayItemGI(UInt32 n, PlayItemDesc* desc, PlayItemDescExt* ext = nullptr) const;
    UInt32 GetClipName(UInt32 n, char* name5) const;
    UInt32 GetPlayItemTimes(UInt32 n, UInt32* inTime, UInt32* outTime) const;
    UInt32 InsPlayItemGI(UInt32 n, const PlayItemDesc* desc, const PlayItemDescExt* ext = nullptr);
    UInt32 DelPlayItem(UInt32 n);
    UInt32 DivPlayItem(UInt32 n, UInt32 time);
    UInt32 SetOutTime(UInt32 n, UInt32 time);
    UInt32 IsConnectable(UInt32 n, const AudioAttributes* audio, UInt8 pg, UInt8* flag) const;
    // Item n's general information as AddPlayItemGI builds it; its streams stay.
    UInt32 SetPlayItemGI(UInt32 n, const PlayItemDesc* desc, const PlayItemDescExt* ext = nullptr);
    UInt32 GetConnectionCondition(UInt32 n, UInt8* condition) const;
    UInt32 GetRefToStcId(UInt32 n, UInt8* stcId) const;
    // Removes every part of an item showing the clip on that STC sequence within [start, end].
    UInt32 DelPlayItemPart(const char* clipName, UInt8 stcId, UInt32 start, UInt32 end);
    // What DelPlayItemPart over a range across STC sequences would leave, changing nothing.
    UInt32 CheckDelPlayItemPart(UInt32* count, const char* clipName, UInt8 startStc, UInt32 startTime, UInt8 endStc,
                                UInt32 endTime, UInt8* touched) const;

    // Streams.
    UInt32 AddSTNEntry(UInt32 n, const StreamInfo* stream);
    UInt32 GetStreamCounts(UInt32 n, UInt32* video, UInt32* audio, UInt32* pg, UInt32* ig) const;
    UInt32 GetVideoSTNEntry(UInt32 n, UInt32 k, StreamInfo* stream) const { return GetSTNEntry(n, 1, k, stream); }
    UInt32 GetAudioSTNEntry(UInt32 n, UInt32 k, StreamInfo* stream) const { return GetSTNEntry(n, 2, k, stream); }
    UInt32 GetPGSTNEntry(UInt32 n, UInt32 k, StreamInfo* stream) const { return GetSTNEntry(n, 3, k, stream); }
    UInt32 GetIGSTNEntry(UInt32 n, UInt32 k, StreamInfo* stream) const { return GetSTNEntry(n, 4, k, stream); }
    // Kind 1 video, 2 audio, 3 PG, 4 IG; kind 0 counts k through all four in that order.
    UInt32 GetSTNEntry(UInt32 n, UInt32 kind, UInt32 k, StreamInfo* stream) const;
    UInt32 GetSTNHeader(UInt32 n, hdAvcIfo_PlayItemSTN::Header* header) const;
    // The four counts (each within its capacity); the length follows from them.
    UInt32 SetSTNHeader(UInt32 n, const hdAvcIfo_PlayItemSTN::Header* header);
    Int32 GetNumOfVideoStreams(UInt32 n) const { return CountOf(n, hdAvcIfo_PlayItemSTN::kVideo); }
    Int32 GetNumOfAudioStreams(UInt32 n) const { return CountOf(n, hdAvcIfo_PlayItemSTN::kAudio); }
    Int32 GetNumOfPGStreams(UInt32 n) const { return CountOf(n, hdAvcIfo_PlayItemSTN::kPG); }
    Int32 GetNumOfIGStreams(UInt32 n) const { return CountOf(n, hdAvcIfo_PlayItemSTN::kIG); }
    Int32 GetNumOfStreams(UInt32 n) const;

    // Marks.
    UInt32 GetMarkCount() const { return mp_marks->GetCount(); }
    // The PlayListMark header as the marks stand; null: 0xa0810001.
    UInt32 GetPlayListMarkHeader(PlayListMarkHeader* header) const;
    // The PlayList and PlayListMark headers given back: taken only as the items, sub paths and
    // marks they describe stand (equal counts, and the length those give), else 0xa0810001
    // and nothing changes. The lengths and counts follow from the tables themselves; a header
    // that disagreed with them would write a file that no reader can walk.
    UInt32 SetPlayListHeader(const hdAvcIfo_PlayList::HeaderRecord* header);
    UInt32 SetPlayListMarkHeader(const PlayListMarkHeader* header);
    UInt32 AddPlayListMark(UInt32* index, const PlayListMarkDesc* desc, const PlayListMarkDescExt* ext = nullptr);
    UInt32 GetPlayListMark(UInt32 n, PlayListMarkDesc* desc, PlayListMarkDescExt* ext = nullptr) const;
    UInt32 InsPlayListMark(UInt32 n, const PlayListMarkDesc* desc, const PlayListMarkDescExt* ext = nullptr);
    // At its place in (play item, time) order; an equal mark only takes the new type.
    UInt32 AddPlayListMarkInOrder(UInt32* index, const PlayListMarkDesc* desc,
                                  const PlayListMarkDescExt* ext = nullptr);
    // The first mark at (item, time) moves to (newItem, newTime); none there is no failure.
    UInt32 ChgPlayListMarkEnt(UInt32 item, UInt32 time, UInt32 newItem, UInt32 newTime);
    UInt32 DelPlayListMark(UInt32 n);
    UInt32 GetMark(UInt32 n, PlayListMarkEntry* entry) const { return mp_marks->GetMark(n, entry); }
    UInt32 SetMark(UInt32 n, const PlayListMarkEntry* entry) { return mp_marks->SetMark(n, entry); }
    // The mark index of the k-th entry mark; -1 on failure.
    Int32 GetEntryMarkIndex(UInt32 k) const;
    // The chapter number: the entry mark at or before mark n; -1 on failure.
    Int32 GetEntryMarkNumber(UInt32 n) const;
    UInt32 GetEntryMarkPosition(UInt32 k, UInt32* item, UInt32* timeStamp) const;
    // The chapter of the mark at (item, time); -1 (and 0) when no mark is there.
    UInt32 GetChapterNumberAt(Int32* number, UInt32 item, UInt32 time) const;
    // Mark n's date-time advanced to `time` on its item; cleared when the mark is later or undated.
    UInt32 GetMarkRecordDateTime(UInt32 n, UInt32 time, hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                                 hdAvcIfo_DbTimeUtil::DateTimeRecord* dateTime) const;
    // The date-time of a position from the last dated mark of its recording run.
    UInt32 GetRecordDateTime(UInt32 item, UInt32 time, hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                             hdAvcIfo_DbTimeUtil::DateTimeRecord* dateTime) const;

    // Sub paths.
    UInt32 GetSubPath(UInt32 n, SubPathHead* head) const;
    UInt32 SetSubPath(UInt32 n, const SubPathHead* head);
    UInt32 GetSubPlayItem(UInt32 n, UInt32 k, SubPlayItemRecord* item) const;
    UInt32 SetSubPlayItem(UInt32 n, UInt32 k, const SubPlayItemRecord* item);

    hdAvcIfo_PlayList* GetPlayList() { return mp_playList.get(); }
    hdAvcIfo_PlayListMark* GetMarks() { return mp_marks.get(); }
    hdAvcIfo_PlayListExtData* GetExtData() { return mp_extData.get(); }
    // The header and AppInfoPlayList fields as they stand, for the debug dumps.
    const char* GetTypeIndicator() const { return m_typeIndicator; }
    const char* GetVersion() const { return m_version; }
    const UInt8* GetHeaderReserved() const { return m_headerReserved; }
    UInt32 GetAppInfoLength() const { return m_appInfoLength; }
    UInt8 GetAppInfoReserved() const { return m_appInfoReserved; }
    UInt16 GetPlaybackCount() const { return m_playbackCount; }
    const UInt8* GetUOMaskBytes() const { return m_uoMask; }
    const UInt8* GetAppFlags() const { return m_appFlags; }

private:
    UInt32 RwAppInfoPlayList(UInt32 mode);
    UInt32 AdjustMarkExtEntries();
    const PlayItemRecord* Item(UInt32 n) const;
    static void BuildRecord(const PlayItemDesc& desc, const PlayItemDescExt* ext, PlayItemRecord* record);
    static void FillMark(const PlayListMarkDesc& desc, const PlayListMarkDescExt* ext, PlayListMarkEntry* entry);
    bool InsideItem(UInt32 item, UInt32 time) const;
    void ShiftMarks(UInt32 from, Int32 by);
    Int32 CountOf(UInt32 n, UInt32 kind) const;
    UInt32 EnsureStartMark();
    UInt32 AddDivisionMark(UInt32 item, UInt32 time);
    UInt32 CheckRangeMarks(UInt32 item, UInt32 from, UInt32 to, UInt8* touched) const;
    bool SubPathInRange(UInt32 n) const;

    UInt32 m_constructError = 0;
    char m_typeIndicator[4] = {};
    char m_version[4] = {};
    UInt32 m_startAddress[3] = {};
    UInt8 m_headerReserved[20] = {};
    UInt32 m_appInfoLength = 14;
    UInt8 m_appInfoReserved = 0;
    UInt8 m_playbackType = 1;
    UInt16 m_playbackCount = 0;
    UInt8 m_uoMask[8] = {};
    UInt8 m_appFlags[2] = {};
    std::unique_ptr<hdAvcIfo_PlayList> mp_playList;
    std::unique_ptr<hdAvcIfo_PlayListMark> mp_marks;
    std::unique_ptr<hdAvcIfo_PlayListExtData> mp_extData;
    std::unique_ptr<hdAvcIfo_Status> mp_status;
    hdAvcIfo_File* mp_file = nullptr;  // the database set's, not owned
    hdAvcIfo_Ver* mp_ver;              // not owned
    char m_name[6] = {};
    UInt32 m_deviceKind;
    PlayListLimits m_limits;
};
