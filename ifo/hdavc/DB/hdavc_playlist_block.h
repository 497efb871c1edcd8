// The PlayList block of a playlist file: the header, the play items' general information,
// their stream number tables and the sub paths, each table allocated once for its full
// capacity; and the packing of the user-operation mask the play items carry.
#pragma once

#include <memory>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/DB/hdavc_zeroed_table.h"
#include "mpr/utils/mpr_types.h"

class hdAvcIfo_UO {
public:
    static constexpr UInt32 kFlagCount = 20;
    static void PackUOMask(const UInt8* flags, UInt8* mask);
    static void UnpackUOMask(const UInt8* mask, UInt8* flags);
};

// ---- sub paths ----

struct SubPathHead {
    UInt32 length;
    UInt8 reserved;
    UInt8 SubPath_type;
    UInt8 flags[3];
    UInt8 number_of_SubPlayItems;
};

struct SubPlayItemRecord {
    UInt16 length;
    char Clip_Information_file_name[5];
    char Clip_codec_identifier[4];
    UInt8 flags[4];
    UInt8 ref_to_STC_id;
    UInt32 SubPlayItem_IN_time;
    UInt32 SubPlayItem_OUT_time;
    UInt8 sync[6];
};

class hdAvcIfo_SubPath {
public:
    static constexpr UInt32 kFileSize = 40;
    hdAvcIfo_SubPath(hdAvcIfo_File* file, UInt32 capacity);
    void Initialize();
    UInt32 ReadWrite(UInt32 mode, UInt32 n);
    UInt32 GetSubPath(UInt32 n, SubPathHead* head) const;
    // Only a head of type 3 with one sub-play-item is taken.
    UInt32 SetSubPath(UInt32 n, const SubPathHead* head);
    UInt32 GetSubPlayItem(UInt32 n, UInt32 k, SubPlayItemRecord* item) const;
    UInt32 SetSubPlayItem(UInt32 n, UInt32 k, const SubPlayItemRecord* item);
    UInt32 GetCapacity() const { return m_capacity; }

private:
    struct Record {
        SubPathHead head;
        SubPlayItemRecord item;
    };
    hdAvcIfo_File* mp_file;
    std::vector<Record> m_records;
    UInt32 m_capacity;
};

// ---- play items ----

struct PlayItemRecord {
    UInt16 length;
    char Clip_Information_file_name[5];
    char Clip_codec_identifier[4];
    UInt16 field;  // reserved bits and is_multi_angle; connection_condition bits clear
    UInt8 connection_condition;
    UInt8 ref_to_STC_id;
    UInt32 IN_time;
    UInt32 OUT_time;
    UInt8 UO_mask_table[8];
    UInt8 random_access_flag;
    UInt8 reserved_bits;  // bits 6-0 of the flag byte
    UInt8 still_mode;
    UInt16 still_time;
};

class hdAvcIfo_PlayItemGI {
public:
    hdAvcIfo_PlayItemGI(hdAvcIfo_File* file, UInt32 capacity);
    void Initialize();
    UInt32 ReadWrite(UInt32 mode, UInt32 i);
    UInt32 SetItem(UInt32 i, const PlayItemRecord* record);
    UInt32 GetItem(UInt32 i, PlayItemRecord* record) const;
    UInt32 SetClipName(UInt32 i, const char* name5);
    UInt32 SetLength(UInt32 i, UInt32 stnSize);
    UInt32 CopyItem(UInt32 to, UInt32 from);
    // Five bytes over the codec identifier and the first flag byte (the file's high byte of
    // `field`).
    UInt32 SetCodecId(UInt32 i, const UInt8* bytes5);
    // The template with both flag bytes and the random access byte's reserved bits clear.
    static void InitItem(const PlayItemRecord* from, PlayItemRecord* to);
    // Every record zero with the codec identifier "M2TS".
    void Clear() { Initialize(); }
    UInt32 SetUOMask(UInt32 i, const UInt8* flags);
    UInt32 GetUOMask(UInt32 i, UInt8* flags) const;
    UInt32 GetCapacity() const { return m_capacity; }
    PlayItemRecord* At(UInt32 i) { return i < m_capacity ? &m_records[i] : nullptr; }

private:
    hdAvcIfo_File* mp_file;
    std::vector<PlayItemRecord> m_records;
    UInt32 m_capacity;
};

struct StreamRecord {
    UInt8 entryLength;
    UInt8 entryType;  // 1 main clip, 2 sub path
    UInt8 ref_to_SubPath_id;
    UInt8 ref_to_subClip_entry_id;
    UInt16 pid;
    UInt8 entryReserved[6];  // 6 bytes for type 1, the first 4 for type 2
    UInt8 attrLength;
    UInt8 stream_coding_type;
    UInt8 attr[4];  // as in the file
};

// A stream as set and got: video and audio have format (presentation type) and rate
// (sampling frequency) apart, followed by attr[1..3]; PG and IG use attr as stored.
struct StreamInfo {
    StreamRecord record;
    UInt8 format;
    UInt8 rate;
};

class hdAvcIfo_PlayItemSTN {
public:
    enum Kind : UInt32 { kVideo = 0, kAudio = 1, kPG = 2, kIG = 3, kKinds = 4 };
    struct Capacities {
        UInt32 video, audio, pg, ig;
        UInt32 Of(UInt32 kind) const { return kind == kVideo ? video : kind == kAudio ? audio : kind == kPG ? pg : ig; }
        UInt32 Total() const { return video + audio + pg + ig; }
    };
    struct Header {
        UInt16 length;
        UInt8 reserved[2];
        UInt8 counts[kKinds];
        UInt8 reserved2[8];
    };

    hdAvcIfo_PlayItemSTN(hdAvcIfo_File* file, UInt32 capacity, const Capacities& streams);
    void Initialize();
    UInt32 ReadWrite(UInt32 mode, UInt32 i);
    // 14 + 16 per stream, stored as the item's length; 0 for a bad index.
    UInt32 CalcLength(UInt32 i);
    UInt32 GetSize(UInt32 i) { UInt32 l = CalcLength(i); return l == 0 ? 0 : l + 2; }
    UInt32 SetCount(UInt32 i, UInt32 kind, UInt32 count);
    UInt32 GetCount(UInt32 i, UInt32 kind, UInt32* count) const;
    UInt32 GetHeader(UInt32 i, Header* header) const;
    bool IsWithinLimits(UInt32 i) const;
    UInt32 CopyItem(UInt32 to, UInt32 from);
    UInt32 SetStream(UInt32 i, UInt32 kind, UInt32 k, const StreamInfo* info);
    UInt32 GetStream(UInt32 i, UInt32 kind, UInt32 k, StreamInfo* info) const;
    UInt32 GetCapacity() const { return m_capacity; }

private:
    StreamRecord* Stream(UInt32 i, UInt32 kind, UInt32 k);
    const StreamRecord* Stream(UInt32 i, UInt32 kind, UInt32 k) const;

    hdAvcIfo_File* mp_file;
    std::vector<Header> m_headers;
    hdAvcIfo_ZeroedTable<StreamRecord> m_pool;
    UInt32 m_capacity;
    Capacities m_streams;
};

class hdAvcIfo_PlayList {
public:
    struct HeaderRecord {
        UInt32 length;
        UInt8 reserved[2];
        UInt16 number_of_PlayItems;
        UInt16 number_of_SubPaths;
    };

    hdAvcIfo_PlayList(hdAvcIfo_File* file, UInt32 itemCapacity, const hdAvcIfo_PlayItemSTN::Capacities& streams,
                      UInt32 subPathCapacity);
    // 0, or why the block could not be built (it is then neither read, written nor edited).
    UInt32 GetInitResult() const { return m_initResult; }
    void Initialize();
    UInt32 ReadWrite(UInt32 mode);
    UInt32 CalcLength();
    UInt32 GetSize() { return CalcLength() + 4; }
    bool IsValid() const;
    void GetHeader(HeaderRecord* header) const;
    UInt32 AddPlayItem(UInt32* index, const PlayItemRecord* record);
    UInt32 InsertPlayItem(UInt32 n, const PlayItemRecord* record);
    UInt32 DeletePlayItem(UInt32 n);
    UInt32 DividePlayItem(UInt32 n, UInt8 connection, UInt32 time);
    static void InitPlayItemRecord(PlayItemRecord* record);
    UInt64 GetTotalDuration() const;
    UInt32 GetPlayItemCount() const { return m_header.number_of_PlayItems; }
    hdAvcIfo_PlayItemGI* GetGI() { return m_gi.get(); }
    hdAvcIfo_PlayItemSTN* GetSTN() { return m_stn.get(); }
    hdAvcIfo_SubPath* GetSubPaths() { return m_subPaths.get(); }

private:
    UInt32 MoveItem(UInt32 to, UInt32 from);
    void ClearCounts(UInt32 i);

    hdAvcIfo_File* mp_file;
    UInt32 m_initResult = 0;
    HeaderRecord m_header{};
    std::unique_ptr<hdAvcIfo_PlayItemGI> m_gi;
    std::unique_ptr<hdAvcIfo_PlayItemSTN> m_stn;
    std::unique_ptr<hdAvcIfo_SubPath> m_subPaths;  // none for a sub path capacity of 0
    UInt32 m_itemCapacity;
    UInt32 m_subPathCapacity;
};
