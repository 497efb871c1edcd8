/*
 * Keeps one maker's block of index data in memory and moves it to or from the index file. Rw
 * carries the same field sequence in both directions, sizing the lists from stored counts on a
 * read and deriving the length and CRC on a write. Between transfers callers edit bit-packed
 * records by position, and positions shift when an earlier record is removed. Clip edits must keep
 * three structures in step: the packed list, m_sorted, which maps a number to its position for
 * binary search, and m_map, which also covers the numbers of invalid clips.
 */
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"

#include <algorithm>
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_index_maker_priv {
constexpr const char* kIndexPrivSource = "./DB/hdAvcIfo_IndexMakerPriv";
constexpr UInt32 kListFull = 0xa0510009;
constexpr UInt32 kSummariesFull = 0xa051000a;
constexpr UInt32 kClipListed = 0xa051000b;

// Bit fields of a packed record, counted from the most significant bit of byte 0.
template <size_t N>
UInt64 GetBits(const std::array<UInt8, N>& b, UInt32 offset, UInt32 width) {
    // Bits are gathered one at a time, so a field may cross byte borders. Offset 17, for example,
    // is mask 0x40 of byte 2. The caller keeps offset + width within N * 8 and width within 64.
    UInt64 v = 0;
    for (UInt32 i = 0; i < width; ++i) {
        UInt32 bit = offset + i;
        v = v << 1 | ((b[bit / 8] >> (7 - bit % 8)) & 1);
    }
    return v;
}
// Changes only the given bits, which lets separate setters fill parts of one record. Bits of value
// above width are dropped: 32769 put into a 15-bit field reads back as 1.
template <size_t N>
void PutBits(std::array<UInt8, N>& b, UInt32 offset, UInt32 width, UInt64 value) {
    for (UInt32 i = 0; i < width; ++i) {
        UInt32 bit = offset + i;
        UInt8 mask = static_cast<UInt8>(1u << (7 - bit % 8));
        if ((value >> (width - 1 - i)) & 1)
            b[bit / 8] = static_cast<UInt8>(b[bit / 8] | mask);
        else
            b[bit / 8] = static_cast<UInt8>(b[bit / 8] & ~mask);
    }
}
}  // namespace hdavc_index_maker_priv

using namespace hdavc_index_maker_priv;

hdAvcIfo_IndexMakerPriv::hdAvcIfo_IndexMakerPriv(hdAvcIfo_Ver* ver) : hdAvcIfo_MakersPrivate(hdAvcIfo_Ver::kIndex) {
    mp_ver = ver;
    // One bit for each number from 0 to 99999 takes 12500 bytes. The map is sized before Reset
    // because Reset only fills it, and mp_ver is set earlier because Reset copies the version from
    // it.
    m_map.assign((kMaxNumber + 1 + 7) / 8, 0);
    Reset();
}

UInt32 hdAvcIfo_IndexMakerPriv::SetFile(hdAvcIfo_File* file) { return hdAvcIfo_MakersPrivate::SetFile(file); }
UInt32 hdAvcIfo_IndexMakerPriv::SetVer(hdAvcIfo_Ver* ver) { return hdAvcIfo_MakersPrivate::SetVer(ver); }

// Also used by Rw to empty the object when the data read cannot be used. Without a version object
// the version stays four zero bytes.
UInt32 hdAvcIfo_IndexMakerPriv::Reset() {
    m_length = 30;
    std::memset(m_version, 0, sizeof m_version);
    if (mp_ver != nullptr) std::memcpy(m_version, mp_ver->GetMakersPrivateVersion(hdAvcIfo_Ver::kIndex), 4);
    std::memset(m_productName, 0, sizeof m_productName);
    m_crc = 0;
    m_clips.clear();
    m_playLists.clear();
    m_invalidClips.clear();
    m_invalidPlayLists.clear();
    std::fill(m_map.begin(), m_map.end(), 0);
    m_sorted.clear();
    InitHeader();
    return 0;
}

// The fixed 30 bytes are the version (4), four counts (8), the product name (16) and the CRC (2);
// the length field itself is left out. Only the 11-byte clips and 3-byte invalid clips have odd
// sizes, so the sum is odd exactly when their combined count is, and one byte then evens it. A
// single clip gives 41, rounded to 42.
UInt32 hdAvcIfo_IndexMakerPriv::CalcDataLength() const {
    UInt32 a = GetClipCount(), c = GetInvalidClipCount();
    UInt32 l = 30 + kClipSize * a + kPlayListSize * GetPlaylistCount() + 3 * c + 2 * GetInvalidPlaylistCount();
    return (a + c) % 2 != 0 ? l + 1 : l;
}

UInt32 hdAvcIfo_IndexMakerPriv::NumberOf(const char* name) { return hdAvcIfo_Util::DigitsToNum(name); }

// Map bits count from the least significant bit of each byte, the reverse of the packed records.
// Numbers above kMaxNumber lie outside the map and are ignored.
void hdAvcIfo_IndexMakerPriv::Mark(UInt32 number, bool used) {
    if (number > kMaxNumber) return;
    UInt8 bit = static_cast<UInt8>(1u << (number % 8));
    m_map[number / 8] = static_cast<UInt8>(used ? m_map[number / 8] | bit : m_map[number / 8] & ~bit);
}

bool hdAvcIfo_IndexMakerPriv::IsMarked(UInt32 number) const {
    return number <= kMaxNumber && (m_map[number / 8] >> (number % 8) & 1) != 0;
}

UInt32 hdAvcIfo_IndexMakerPriv::SetProductName(const char* text) {
    if (text == nullptr) return HDAVC_DB_LOGGED(kIndexPrivSource, kBadArgument);
    std::memset(m_productName, 0, sizeof m_productName);
    // A shorter text is padded by the zeros set above. A text of 16 bytes or more is cut at 16 and
    // leaves no terminator, so readers must stop there.
    std::memcpy(m_productName, text, ::strnlen(text, sizeof m_productName));
    return 0;
}

// The statement order is the stored layout: length, version, counts, product name, clips,
// playlists, invalid clips, invalid playlists, CRC, padding. A field added here needs its size
// added to CalcDataLength too, or more bytes are consumed than the length declares.
UInt32 hdAvcIfo_IndexMakerPriv::Rw(UInt32 mode) {
    UInt32 rc;
    if (mode == kWrite) {
        // The lists may have changed since the last transfer, so the length and the maker entry
        // are brought up to date before the base class runs.
        m_length = CalcDataLength();
        MakerEntry entry{};
        if ((rc = GetMakerEntry(0, &entry)) != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, rc);
        // The entry also covers the 4-byte length field, which m_length leaves out.
        entry.length = m_length + 4;
        entry.modelCode = GetMakerModelCode();
        if ((rc = SetMakerEntry(0, &entry)) != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, rc);
    }
    rc = hdAvcIfo_MakersPrivate::Rw(mode);
    if (rc == kNoMakersData) {
        Reset();
        return kNotPresent;
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, rc);
    if (mode == kRead && !IsOwnMaker()) {
        Reset();
        return kNotPresent;
    }
    if (mp_file == nullptr || mp_ver == nullptr) return HDAVC_DB_LOGGED(kIndexPrivSource, kBadArgument);
    hdAvcIfo_File& f = *mp_file;
    Transfer t{f, mode};
    if (t.d32(&m_length).rc != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, t.rc);
    // m_length counts from this point, so the padding at the end is measured from here.
    UInt32 afterLength = f.GetStreamPosition();
    const char* own = mp_ver->GetMakersPrivateVersion(hdAvcIfo_Ver::kIndex);
    if (mode == kWrite) std::memcpy(m_version, own, 4);
    if (t.bytes(m_version, 4).rc != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, t.rc);
    if (mode == kRead && std::memcmp(m_version, own, 4) != 0) {
        Reset();
        return kNotPresent;
    }
    // On a write these carry the list sizes out; on a read the transfer replaces them.
    UInt16 counts[4] = {static_cast<UInt16>(GetClipCount()), static_cast<UInt16>(GetPlaylistCount()),
                        static_cast<UInt16>(GetInvalidClipCount()), static_cast<UInt16>(GetInvalidPlaylistCount())};
    const UInt16 limits[4] = {kMaxClips, kMaxPlayLists, kMaxClips, kMaxPlayLists};
    for (UInt32 k = 0; k < 4; ++k) {
        if (t.d16(&counts[k]).rc != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, t.rc);
        // Tested before any list is allocated from a count. A failed read empties the object,
        // while a failed write keeps the caller's lists.
        if (counts[k] > limits[k]) {
            if (mode == kRead) Reset();
            return HDAVC_DB_LOGGED(kIndexPrivSource, kOverCapacity);
        }
    }
    if (t.bytes(m_productName, 16).rc != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, t.rc);
    // The lists need their final sizes now, because the loops below run over the vectors and
    // transfer straight into their elements.
    if (mode == kRead) {
        m_clips.assign(counts[0], {});
        m_playLists.assign(counts[1], {});
        m_invalidClips.assign(counts[2], {});
        m_invalidPlayLists.assign(counts[3], 0);
    }
    for (UInt32 i = 0; i < m_clips.size(); ++i) {
        if (t.bytes(m_clips[i].data(), kClipSize).rc != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, t.rc);
        if (mode == kRead) {
            // Seventeen bits can hold values up to 131071, so a stored number may exceed 99999 and
            // is then rejected. Accepted numbers rebuild the map and the sorted index, neither of
            // which is stored.
            UInt32 number = static_cast<UInt32>(GetBits(m_clips[i], 0, 17));
            if (number > kMaxNumber) {
                Reset();
                return HDAVC_DB_LOGGED(kIndexPrivSource, kIllegalData);
            }
            Mark(number, true);
            InsertSorted(number, i);
        }
    }
    for (Packed16& p : m_playLists)
        if (t.bytes(p.data(), kPlayListSize).rc != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, t.rc);
    for (auto& r : m_invalidClips) {
        if (t.bytes(r.data(), 3).rc != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, t.rc);
        // The kind sits in bits 2 and 1 of byte 0, the number's top bit in bit 0 and its low 16
        // bits in the next two bytes. Clip 70000 (0x11170) with kind 3 is stored as 07 11 70.
        UInt32 number = static_cast<UInt32>((r[0] & 1) << 16 | r[1] << 8 | r[2]);
        if (mode == kRead) {
            if (number > kMaxNumber) {
                Reset();
                return HDAVC_DB_LOGGED(kIndexPrivSource, kIllegalData);
            }
            // Invalid clips occupy their numbers too, so GetFreeClipNumber does not offer them.
            Mark(number, true);
        }
    }
    for (UInt16& n : m_invalidPlayLists)
        if (t.d16(&n).rc != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, t.rc);
    UInt16 computed = 0;
    // The calculation ends before the CRC field is transferred, which keeps the field out of its
    // own sum.
    if ((rc = f.EndCalcCrcValue(&computed)) != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, rc);
    if (mode == kWrite) m_crc = computed;
    if (t.d16(&m_crc).rc != 0) return HDAVC_DB_LOGGED(kIndexPrivSource, t.rc);
    if (mode == kRead && m_crc != computed) {
        Reset();
        return kNotPresent;
    }
    UInt32 consumed = f.GetStreamPosition() - afterLength;
    // Without this test the unsigned subtraction below would wrap. On a write the remainder is the
    // 0 or 1 evening byte; on a read it is whatever the stored length leaves.
    if (consumed > m_length) return HDAVC_DB_LOGGED(kIndexPrivSource, kBehindPosition);
    return HDAVC_DB_LOGGED(kIndexPrivSource, f.RwPadding(mode, m_length - consumed));
}

// ---- clips ----

UInt32 hdAvcIfo_IndexMakerPriv::InsertSorted(UInt32 number, UInt32 position) {
    // Keeps m_sorted ascending by number, as the binary search in FindClipEntry requires. Among
    // equal numbers the latest inserted comes first.
    auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), number,
                               [](const SortedClip& s, UInt32 n) { return s.number < n; });
    m_sorted.insert(at, SortedClip{number, position});
    return 0;
}

UInt16 hdAvcIfo_IndexMakerPriv::FindClipEntry(const char* name) const {
    if (name == nullptr) return kNone;
    UInt32 number = NumberOf(name);
    auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), number,
                               [](const SortedClip& s, UInt32 n) { return s.number < n; });
    // Positions fit in 16 bits and stay clear of kNone because the list holds at most 4000 clips.
    return at != m_sorted.end() && at->number == number ? static_cast<UInt16>(at->position) : kNone;
}

UInt32 hdAvcIfo_IndexMakerPriv::AddClipEntry(UInt32* position, const IndexClipRecord* record) {
    if (position == nullptr || record == nullptr) return kBadArgument;
    // A listed clip keeps its record, and the caller gets its position to update it through
    // SetClipEntry. Looking it up before the capacity test lets this work on a full list as well.
    UInt16 found = FindClipEntry(record->name);
    if (found != kNone) {
        *position = found;
        return kClipListed;
    }
    if (GetClipCount() >= kMaxClips) return kListFull;
    UInt32 number = NumberOf(record->name);
    if (number > kMaxNumber) return HDAVC_DB_LOGGED(kIndexPrivSource, kIllegalData);
    // The empty record comes first because SetClipEntry refuses positions outside the list. The
    // number is written here, since SetClipEntry leaves bits 0 to 16 alone.
    m_clips.push_back({});
    UInt32 at = GetClipCount() - 1;
    PutBits(m_clips[at], 0, 17, number);
    SetClipEntry(at, record);
    *position = at;
    InsertSorted(number, at);
    Mark(number, true);
    return 0;
}

// The fields after the number are coarse (bits 17-31), fine (32-49), kind (50-51), four zero bits
// and fileSize (56-87), which fills the 11 bytes. The record's name is ignored, so m_sorted and
// m_map remain valid.
UInt32 hdAvcIfo_IndexMakerPriv::SetClipEntry(UInt32 position, const IndexClipRecord* record) {
    if (record == nullptr || position >= GetClipCount()) return kBadArgument;
    Packed11& p = m_clips[position];
    PutBits(p, 17, 15, record->coarse);
    PutBits(p, 32, 18, record->fine);
    PutBits(p, 50, 2, record->kind == 1 || record->kind == 2 ? record->kind : 0);
    PutBits(p, 52, 4, 0);
    PutBits(p, 56, 32, record->fileSize);
    return 0;
}

UInt32 hdAvcIfo_IndexMakerPriv::GetClipEntry(UInt32 position, IndexClipRecord* record) const {
    if (record == nullptr || position >= GetClipCount()) return kBadArgument;
    const Packed11& p = m_clips[position];
    record->coarse = static_cast<UInt32>(GetBits(p, 17, 15));
    record->fine = static_cast<UInt32>(GetBits(p, 32, 18));
    record->kind = static_cast<UInt32>(GetBits(p, 50, 2));
    record->fileSize = static_cast<UInt32>(GetBits(p, 56, 32));
    hdAvcIfo_Util::NumToDigits(static_cast<UInt32>(GetBits(p, 0, 17)), record->name, 5);
    return 0;
}

UInt32 hdAvcIfo_IndexMakerPriv::RemoveClipEntry(UInt32 position) {
    if (position >= GetClipCount()) return kBadArgument;
    UInt32 number = static_cast<UInt32>(GetBits(m_clips[position], 0, 17));
    Mark(number, false);
    m_sorted.erase(std::remove_if(m_sorted.begin(), m_sorted.end(),
                                  [&](const SortedClip& s) { return s.position == position; }),
                   m_sorted.end());
    // Records behind the removed one move down a place, so their stored positions must follow:
    // after removing position 1, position 2 becomes 1. Numbers do not change, so the sort order
    // holds.
    for (SortedClip& s : m_sorted)
        if (s.position > position) --s.position;
    m_clips.erase(m_clips.begin() + position);
    return 0;
}

// n counts the free numbers from zero in ascending order: with 0 and 2 taken, n = 1 passes over 1
// and gives 3. Nothing is reserved, so the answer repeats until an add marks the number.
UInt32 hdAvcIfo_IndexMakerPriv::GetFreeClipNumber(char* name5, UInt32 n) const {
    if (name5 == nullptr) return kBadArgument;
    for (UInt32 number = 0, free = 0; number <= kMaxNumber; ++number) {
        if (IsMarked(number)) continue;
        if (free++ == n) {
            hdAvcIfo_Util::NumToDigits(number, name5, 5);
            return 0;
        }
    }
    return kListFull;
}

// ---- invalid clips and playlists ----

UInt16 hdAvcIfo_IndexMakerPriv::FindInvalidClip(const char* name) const {
    if (name == nullptr) return kNone;
    UInt32 number = NumberOf(name);
    for (UInt32 i = 0; i < m_invalidClips.size(); ++i) {
        const auto& r = m_invalidClips[i];
        if (static_cast<UInt32>((r[0] & 1) << 16 | r[1] << 8 | r[2]) == number) return static_cast<UInt16>(i);
    }
    return kNone;
}

UInt32 hdAvcIfo_IndexMakerPriv::SetInvalidClip(UInt32 kind, const char* name) {
    if (name == nullptr) return kBadArgument;
    // The list is refused beyond what a read accepts, so a written index always reads back.
    if (GetInvalidClipCount() >= kMaxClips) return kListFull;
    // A clip in the valid list is not entered here, and the call still counts as a success.
    if (FindClipEntry(name) != kNone) return 0;
    UInt32 number = NumberOf(name);
    if (number > kMaxNumber) return HDAVC_DB_LOGGED(kIndexPrivSource, kIllegalData);
    // A kind whose low two bits are 0 is treated as 3, both here and when stored records are read.
    UInt8 packedKind = static_cast<UInt8>((kind & 3) == 0 ? 3 : kind & 3);
    UInt16 at = FindInvalidClip(name);
    if (at == kNone) {
        m_invalidClips.push_back({static_cast<UInt8>(packedKind << 1 | (number >> 16 & 1)),
                                  static_cast<UInt8>(number >> 8), static_cast<UInt8>(number)});
    } else {
        auto& r = m_invalidClips[at];
        UInt8 stored = static_cast<UInt8>((r[0] >> 1 & 3) == 0 ? 3 : r[0] >> 1 & 3);
        // Differing kinds merge into 3: a clip entered as 1 and later as 2 becomes 3 and keeps
        // that value on further calls.
        if (stored != packedKind) r[0] = static_cast<UInt8>(3 << 1 | (r[0] & 1));
    }
    Mark(number, true);
    return 0;
}

UInt32 hdAvcIfo_IndexMakerPriv::RemoveInvalidClip(const char* name) {
    if (name == nullptr) return kBadArgument;
    UInt16 at = FindInvalidClip(name);
    if (at == kNone) return 0;
    // The number becomes available to GetFreeClipNumber again.
    Mark(NumberOf(name), false);
    m_invalidClips.erase(m_invalidClips.begin() + at);
    return 0;
}

UInt32 hdAvcIfo_IndexMakerPriv::GetInvalidClip(UInt32 position, UInt32* kind, char* name5) const {
    if (name5 == nullptr || kind == nullptr || position >= m_invalidClips.size()) return kBadArgument;
    const auto& r = m_invalidClips[position];
    *kind = (r[0] >> 1 & 3) == 0 ? 3 : r[0] >> 1 & 3;
    hdAvcIfo_Util::NumToDigits(static_cast<UInt32>((r[0] & 1) << 16 | r[1] << 8 | r[2]), name5, 5);
    return 0;
}

UInt16 hdAvcIfo_IndexMakerPriv::FindInvalidPlaylist(const char* name) const {
    if (name == nullptr) return kNone;
    UInt32 number = NumberOf(name);
    for (UInt32 i = 0; i < m_invalidPlayLists.size(); ++i)
        if (m_invalidPlayLists[i] == number) return static_cast<UInt16>(i);
    return kNone;
}

UInt32 hdAvcIfo_IndexMakerPriv::AddInvalidPlaylist(const char* name) {
    // Summaries and invalid playlists share this limit: beside 1990 summaries, ten invalid
    // playlists fit.
    if (GetPlaylistCount() + GetInvalidPlaylistCount() >= kMaxPlayLists) return kSummariesFull;
    if (name == nullptr) return kBadArgument;
    if (FindInvalidPlaylist(name) != kNone) return 0;
    m_invalidPlayLists.push_back(static_cast<UInt16>(NumberOf(name)));
    return 0;
}

UInt32 hdAvcIfo_IndexMakerPriv::RemoveInvalidPlaylist(const char* name) {
    if (name == nullptr) return kBadArgument;
    UInt16 at = FindInvalidPlaylist(name);
    if (at != kNone) m_invalidPlayLists.erase(m_invalidPlayLists.begin() + at);
    return 0;
}

UInt16 hdAvcIfo_IndexMakerPriv::GetInvalidPlaylistNumber(UInt32 position) const {
    return position < m_invalidPlayLists.size() ? m_invalidPlayLists[position] : kNone;
}

// ---- playlist summaries ----

UInt32 hdAvcIfo_IndexMakerPriv::AddPlaylistSummary() {
    if (GetPlaylistCount() >= kMaxPlayLists) return kSummariesFull;
    // The new summary is all zero bits, at position count - 1, until SetPlaylistSummary and
    // SetVideoAttr fill it.
    m_playLists.push_back({});
    return 0;
}

// Bits 20 to 47 belong to SetVideoAttr and are left alone, so the two setters may run in either
// order.
UInt32 hdAvcIfo_IndexMakerPriv::SetPlaylistSummary(UInt32 position, UInt32 item, UInt32 mark, UInt32 durationLow,
                                                   UInt32 durationHigh, UInt32 fileSize, UInt32 highlight) {
    if (position >= GetPlaylistCount()) return kBadArgument;
    Packed16& p = m_playLists[position];
    PutBits(p, 0, 10, item);
    PutBits(p, 10, 10, mark);
    // The field has 42 bits, so only the lowest ten bits of durationHigh are kept.
    PutBits(p, 48, 42, static_cast<UInt64>(durationHigh) << 32 | durationLow);
    // One bit records whether highlight was 2; GetEntryInfo returns 2 or 1, so a 0 passed in comes
    // back as 1.
    PutBits(p, 90, 1, highlight == 2 ? 1 : 0);
    PutBits(p, 91, 5, 0);
    PutBits(p, 96, 32, fileSize);
    return 0;
}

// The first three fields have four bits each, so values above 15 lose their upper bits.
UInt32 hdAvcIfo_IndexMakerPriv::SetVideoAttr(UInt32 position, const IndexVideoAttr* attr) {
    if (attr == nullptr || position >= GetPlaylistCount()) return kBadArgument;
    Packed16& p = m_playLists[position];
    PutBits(p, 20, 4, attr->videoFormat);
    PutBits(p, 24, 4, attr->frameRate);
    PutBits(p, 28, 4, attr->aspectRatio);
    PutBits(p, 32, 8, attr->codingType);
    PutBits(p, 40, 8, attr->sizeCode);
    return 0;
}

// Null output pointers are skipped, so a caller can ask for just the values it needs.
UInt32 hdAvcIfo_IndexMakerPriv::GetEntryInfo(UInt32 position, UInt32* item, UInt32* mark, UInt64* duration,
                                             UInt32* fileSize, UInt32* highlight) const {
    if (position >= GetPlaylistCount()) return kBadArgument;
    const Packed16& p = m_playLists[position];
    if (item != nullptr) *item = static_cast<UInt32>(GetBits(p, 0, 10));
    if (mark != nullptr) *mark = static_cast<UInt32>(GetBits(p, 10, 10));
    if (duration != nullptr) *duration = GetBits(p, 48, 42);
    if (fileSize != nullptr) *fileSize = static_cast<UInt32>(GetBits(p, 96, 32));
    if (highlight != nullptr) *highlight = GetBits(p, 90, 1) != 0 ? 2 : 1;
    return 0;
}

UInt32 hdAvcIfo_IndexMakerPriv::GetVideoAttr(UInt32 position, IndexVideoAttr* attr) const {
    if (attr == nullptr || position >= GetPlaylistCount()) return kBadArgument;
    const Packed16& p = m_playLists[position];
    attr->videoFormat = static_cast<UInt8>(GetBits(p, 20, 4));
    attr->frameRate = static_cast<UInt8>(GetBits(p, 24, 4));
    attr->aspectRatio = static_cast<UInt8>(GetBits(p, 28, 4));
    attr->codingType = static_cast<UInt8>(GetBits(p, 32, 8));
    attr->sizeCode = static_cast<UInt8>(GetBits(p, 40, 8));
    return 0;
}

UInt32 hdAvcIfo_IndexMakerPriv::RemovePlaylistSummary(UInt32 position) {
    if (position >= GetPlaylistCount()) return kBadArgument;
    // Later summaries move down one place, so positions held by callers change.
    m_playLists.erase(m_playLists.begin() + position);
    return 0;
}
