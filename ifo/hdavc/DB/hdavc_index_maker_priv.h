// This maker's data in the index's MakersPrivateData area: a summary per clip and per
// title playlist, the lists of clips and playlists found invalid, the product name and a
// CRC over the index file up to the CRC field. Keeps a map of the clip numbers in use and
// a sorted index of the clip list.
#pragma once

#include <array>
#include <vector>

#include "ifo/hdavc/DB/hdavc_ext_data.h"

// A clip summary as exchanged with callers.
struct IndexClipRecord {
    UInt32 coarse;
    UInt32 fine;
    UInt32 kind;  // application type 1 or 2, else 0
    UInt32 fileSize;
    char name[5];
    UInt8 unused[3];
};
static_assert(sizeof(IndexClipRecord) == 24, "the clip record is 24 bytes");

struct IndexVideoAttr {
    UInt8 codingType, videoFormat, sizeCode, frameRate, aspectRatio;
};

class hdAvcIfo_IndexMakerPriv : public hdAvcIfo_MakersPrivate {
public:
    static constexpr UInt32 kNotPresent = 1;
    static constexpr UInt32 kMaxClips = 4000;
    static constexpr UInt32 kMaxPlayLists = 2000;
    static constexpr UInt32 kMaxNumber = 99999;
    static constexpr UInt32 kClipSize = 11;
    static constexpr UInt32 kPlayListSize = 16;
    static constexpr UInt16 kNone = 0xffff;

    explicit hdAvcIfo_IndexMakerPriv(hdAvcIfo_Ver* ver);
    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 SetVer(hdAvcIfo_Ver* ver);
    UInt32 Reset();
    UInt32 CalcDataLength() const;
    UInt32 GetDataSize() const { return CalcDataLength() + 4; }
    UInt32 GetSize() const { return CalcDataLength() + 28; }
    // 0, kNotPresent (no usable data of this maker: the object is reset) or an error.
    UInt32 Rw(UInt32 mode);
    UInt32 SetProductName(const char* text);
    const char* GetProductName() const { return m_productName; }
    const char* GetVersion() const { return m_version; }
    UInt32 GetOwnLength() const { return m_length; }

    UInt32 GetClipCount() const { return static_cast<UInt32>(m_clips.size()); }
    UInt32 AddClipEntry(UInt32* position, const IndexClipRecord* record);
    UInt32 SetClipEntry(UInt32 position, const IndexClipRecord* record);
    UInt32 GetClipEntry(UInt32 position, IndexClipRecord* record) const;
    UInt32 RemoveClipEntry(UInt32 position);
    UInt16 FindClipEntry(const char* name) const;
    UInt32 GetFreeClipNumber(char* name5, UInt32 n) const;

    UInt32 GetInvalidClipCount() const { return static_cast<UInt32>(m_invalidClips.size()); }
    UInt32 SetInvalidClip(UInt32 kind, const char* name);
    UInt32 RemoveInvalidClip(const char* name);
    UInt16 FindInvalidClip(const char* name) const;
    UInt32 GetInvalidClip(UInt32 position, UInt32* kind, char* name5) const;

    UInt32 GetInvalidPlaylistCount() const { return static_cast<UInt32>(m_invalidPlayLists.size()); }
    UInt32 AddInvalidPlaylist(const char* name);
    UInt32 RemoveInvalidPlaylist(const char* name);
    UInt16 FindInvalidPlaylist(const char* name) const;
    UInt16 GetInvalidPlaylistNumber(UInt32 position) const;

    UInt32 GetPlaylistCount() const { return static_cast<UInt32>(m_playLists.size()); }
    // Only the index extension data adds summaries, one per title playlist it adds.
    UInt32 AddPlaylistSummary();
    UInt32 SetPlaylistSummary(UInt32 position, UInt32 item, UInt32 mark, UInt32 durationLow, UInt32 durationHigh,
                              UInt32 fileSize, UInt32 highlight);
    UInt32 SetVideoAttr(UInt32 position, const IndexVideoAttr* attr);
    UInt32 GetEntryInfo(UInt32 position, UInt32* item, UInt32* mark, UInt64* duration, UInt32* fileSize,
                        UInt32* highlight) const;
    UInt32 GetVideoAttr(UInt32 position, IndexVideoAttr* attr) const;
    UInt32 RemovePlaylistSummary(UInt32 position);

private:
    using Packed11 = std::array<UInt8, kClipSize>;
    using Packed16 = std::array<UInt8, kPlayListSize>;
    struct SortedClip {
        UInt32 number;
        UInt32 position;
    };
    static UInt32 NumberOf(const char* name);
    void Mark(UInt32 number, bool used);
    bool IsMarked(UInt32 number) const;
    UInt32 InsertSorted(UInt32 number, UInt32 position);

    UInt32 m_length = 30;
    char m_version[4] = {};
    char m_productName[16] = {};
    UInt16 m_crc = 0;
    std::vector<Packed11> m_clips;
    std::vector<Packed16> m_playLists;
    std::vector<std::array<UInt8, 3>> m_invalidClips;
    std::vector<UInt16> m_invalidPlayLists;
    std::vector<UInt8> m_map;  // one bit per clip number 0-99999
    std::vector<SortedClip> m_sorted;
};
