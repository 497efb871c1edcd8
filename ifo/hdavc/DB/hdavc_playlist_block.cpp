#include "ifo/hdavc/DB/hdavc_playlist_block.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace {
constexpr const char* kPlayListSource = "./DB/hdAvcIfo_PlayList";
constexpr const char* kPlayItemGISource = "./DB/hdAvcIfo_PlayItemGI";
constexpr const char* kPlayItemSTNSource = "./DB/hdAvcIfo_PlayItemSTN";
constexpr const char* kSubPathSource = "./DB/hdAvcIfo_SubPath";
constexpr UInt32 kPlayItemsFull = 0xa051000e;
constexpr UInt32 kSubPathLength = 36;
constexpr UInt16 kSubPlayItemLength = 28;
constexpr UInt32 kPlayItemFixed = 32;
constexpr UInt32 kStnFixed = 14;
constexpr UInt32 kStreamSize = 16;

// Byte and bit of each user-operation flag.
constexpr UInt8 kUoBits[hdAvcIfo_UO::kFlagCount][2] = {
    {0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 0}, {1, 7}, {1, 5}, {1, 4}, {1, 3}, {1, 2},
    {1, 1}, {1, 0}, {2, 7}, {2, 6}, {2, 5}, {2, 4}, {2, 3}, {2, 2}, {3, 5}, {3, 4},
};

template <class T>
bool allocate(std::vector<T>& v, size_t n) {
    try {
        v.assign(n, T{});
        return true;
    } catch (const std::bad_alloc&) {
        v.clear();
        return false;
    }
}
}  // namespace

void hdAvcIfo_UO::PackUOMask(const UInt8* flags, UInt8* mask) {
    if (flags == nullptr || mask == nullptr) return;
    std::memset(mask, 0, 8);
    mask[2] = 0x01;
    mask[3] = 0xCF;
    mask[4] = 0x40;
    for (UInt32 k = 0; k < kFlagCount; ++k)
        if (flags[k] != 0) mask[kUoBits[k][0]] = static_cast<UInt8>(mask[kUoBits[k][0]] | 1u << kUoBits[k][1]);
}

void hdAvcIfo_UO::UnpackUOMask(const UInt8* mask, UInt8* flags) {
    if (flags == nullptr || mask == nullptr) return;
    for (UInt32 k = 0; k < kFlagCount; ++k) flags[k] = (mask[kUoBits[k][0]] >> kUoBits[k][1] & 1u) != 0 ? 1 : 0;
}

// ---- sub paths ----

hdAvcIfo_SubPath::hdAvcIfo_SubPath(hdAvcIfo_File* file, UInt32 capacity) : mp_file(file), m_capacity(0) {
    if (capacity > 0 && allocate(m_records, capacity)) m_capacity = capacity;
}

void hdAvcIfo_SubPath::Initialize() {
    for (Record& r : m_records) r = Record{};
}

UInt32 hdAvcIfo_SubPath::ReadWrite(UInt32 mode, UInt32 n) {
    if (n >= m_capacity || mp_file == nullptr) return HDAVC_DB_LOGGED(kSubPathSource, kBadArgument);
    Record& r = m_records[n];
    if (mode == kWrite) r.head.length = kSubPathLength;
    Transfer t{*mp_file, mode};
    t.d32(&r.head.length).d8(&r.head.reserved).d8(&r.head.SubPath_type).bytes(r.head.flags, 3);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kSubPathSource, t.rc);
    t.d8(&r.head.number_of_SubPlayItems);
    if (t.rc != 0) return t.rc;
    if (r.head.number_of_SubPlayItems >= 2) return HDAVC_DB_LOGGED(kSubPathSource, kOverCapacity);
    SubPlayItemRecord& s = r.item;
    if (mode == kWrite) s.length = kSubPlayItemLength;
    t.d16(&s.length).bytes(s.Clip_Information_file_name, 5).bytes(s.Clip_codec_identifier, 4).bytes(s.flags, 4);
    t.d8(&s.ref_to_STC_id).d32(&s.SubPlayItem_IN_time).d32(&s.SubPlayItem_OUT_time).bytes(s.sync, 6);
    if (t.rc == 0 && mode == kRead && r.head.number_of_SubPlayItems != 0 &&
        !IsFolderLocalName(s.Clip_Information_file_name, 5))
        return HDAVC_DB_LOGGED(kSubPathSource, kIllegalData);
    return HDAVC_DB_LOGGED(kSubPathSource, t.rc);
}

UInt32 hdAvcIfo_SubPath::GetSubPath(UInt32 n, SubPathHead* head) const {
    if (head == nullptr || n >= m_capacity) return kBadArgument;
    *head = m_records[n].head;
    return 0;
}

UInt32 hdAvcIfo_SubPath::SetSubPath(UInt32 n, const SubPathHead* head) {
    if (head == nullptr || n >= m_capacity || head->SubPath_type != 3 || head->number_of_SubPlayItems != 1)
        return kBadArgument;
    m_records[n].head = SubPathHead{kSubPathLength, 0, 3, {0, 0, 0}, 1};
    return 0;
}

UInt32 hdAvcIfo_SubPath::GetSubPlayItem(UInt32 n, UInt32 k, SubPlayItemRecord* item) const {
    if (item == nullptr || n >= m_capacity || k >= m_records[n].head.number_of_SubPlayItems) return kBadArgument;
    *item = m_records[n].item;
    return 0;
}

UInt32 hdAvcIfo_SubPath::SetSubPlayItem(UInt32 n, UInt32 k, const SubPlayItemRecord* item) {
    if (item == nullptr || n >= m_capacity || k >= m_records[n].head.number_of_SubPlayItems) return kBadArgument;
    SubPlayItemRecord& s = m_records[n].item;
    s = *item;
    s.length = kSubPlayItemLength;
    const UInt8 flags[4] = {0, 0, 0, 2};
    std::memcpy(s.flags, flags, 4);
    std::memset(s.sync, 0, sizeof s.sync);
    return 0;
}

// ---- play items' general information ----

hdAvcIfo_PlayItemGI::hdAvcIfo_PlayItemGI(hdAvcIfo_File* file, UInt32 capacity) : mp_file(file), m_capacity(0) {
    if (allocate(m_records, capacity))
        m_capacity = capacity;
    else
        HDAVC_DB_LOG(kPlayItemGISource, kNoMemory);
    Initialize();
}

void hdAvcIfo_PlayItemGI::Initialize() {
    for (PlayItemRecord& r : m_records) {
        r = PlayItemRecord{};
        std::memcpy(r.Clip_codec_identifier, "M2TS", 4);
    }
}

UInt32 hdAvcIfo_PlayItemGI::ReadWrite(UInt32 mode, UInt32 i) {
    PlayItemRecord* r = At(i);
    if (r == nullptr || mp_file == nullptr) return kBadArgument;
    UInt16 field = r->field;
    UInt8 flagByte = static_cast<UInt8>((r->random_access_flag != 0 ? 0x80 : 0) | (r->reserved_bits & 0x7f));
    if (mode == kWrite) field = static_cast<UInt16>((field & ~0xfu) | (r->connection_condition & 0xfu));
    Transfer t{*mp_file, mode};
    t.d16(&r->length).bytes(r->Clip_Information_file_name, 5).bytes(r->Clip_codec_identifier, 4).d16(&field);
    t.d8(&r->ref_to_STC_id).d32(&r->IN_time).d32(&r->OUT_time).bytes(r->UO_mask_table, 8).d8(&flagByte);
    t.d8(&r->still_mode).d16(&r->still_time);
    if (t.rc == 0 && mode == kRead && !IsFolderLocalName(r->Clip_Information_file_name, 5))
        return HDAVC_DB_LOGGED(kPlayItemGISource, kIllegalData);
    if (mode == kRead) {
        r->connection_condition = static_cast<UInt8>(field & 0xf);
        r->field = static_cast<UInt16>(field & ~0xfu);
        r->random_access_flag = flagByte >> 7;
        r->reserved_bits = flagByte & 0x7f;
    }
    return HDAVC_DB_LOGGED(kPlayItemGISource, t.rc);
}

UInt32 hdAvcIfo_PlayItemGI::SetItem(UInt32 i, const PlayItemRecord* record) {
    PlayItemRecord* r = At(i);
    if (r == nullptr || record == nullptr) return kBadArgument;
    *r = *record;
    r->field = static_cast<UInt16>(r->field & ~0xfu);
    r->reserved_bits &= 0x7f;
    return 0;
}

UInt32 hdAvcIfo_PlayItemGI::GetItem(UInt32 i, PlayItemRecord* record) const {
    if (record == nullptr || i >= m_capacity) return kBadArgument;
    *record = m_records[i];
    return 0;
}

UInt32 hdAvcIfo_PlayItemGI::SetClipName(UInt32 i, const char* name5) {
    PlayItemRecord* r = At(i);
    if (r == nullptr || name5 == nullptr) return kBadArgument;
    std::memcpy(r->Clip_Information_file_name, name5, 5);
    return 0;
}

UInt32 hdAvcIfo_PlayItemGI::SetLength(UInt32 i, UInt32 stnSize) {
    PlayItemRecord* r = At(i);
    if (r == nullptr) return kBadArgument;
    r->length = static_cast<UInt16>(stnSize + kPlayItemFixed);
    return 0;
}

UInt32 hdAvcIfo_PlayItemGI::CopyItem(UInt32 to, UInt32 from) {
    if (to >= m_capacity || from >= m_capacity) return HDAVC_DB_LOGGED(kPlayItemGISource, kBadArgument);
    m_records[to] = m_records[from];
    return 0;
}

UInt32 hdAvcIfo_PlayItemGI::SetCodecId(UInt32 i, const UInt8* bytes5) {
    PlayItemRecord* r = At(i);
    if (r == nullptr || bytes5 == nullptr) return kBadArgument;
    std::memcpy(r->Clip_codec_identifier, bytes5, 4);
    r->field = static_cast<UInt16>(bytes5[4] << 8 | (r->field & 0xffu));
    return 0;
}

void hdAvcIfo_PlayItemGI::InitItem(const PlayItemRecord* from, PlayItemRecord* to) {
    if (from == nullptr || to == nullptr) return;
    *to = *from;
    to->field = 0;
    to->reserved_bits = 0;
}

UInt32 hdAvcIfo_PlayItemGI::SetUOMask(UInt32 i, const UInt8* flags) {
    PlayItemRecord* r = At(i);
    if (r == nullptr || flags == nullptr) return kBadArgument;
    hdAvcIfo_UO::PackUOMask(flags, r->UO_mask_table);
    return 0;
}

UInt32 hdAvcIfo_PlayItemGI::GetUOMask(UInt32 i, UInt8* flags) const {
    if (flags == nullptr || i >= m_capacity) return kBadArgument;
    hdAvcIfo_UO::UnpackUOMask(m_records[i].UO_mask_table, flags);
    return 0;
}

// ---- stream number tables ----

hdAvcIfo_PlayItemSTN::hdAvcIfo_PlayItemSTN(hdAvcIfo_File* file, UInt32 capacity, const Capacities& streams)
    : mp_file(file), m_capacity(0), m_streams(streams) {
    if (allocate(m_headers, capacity) && m_pool.Allocate(static_cast<size_t>(capacity) * streams.Total()))
        m_capacity = capacity;
    else
        m_headers.clear();
    Initialize();
}

void hdAvcIfo_PlayItemSTN::Initialize() {
    for (Header& h : m_headers) h = Header{static_cast<UInt16>(kStnFixed), {}, {}, {}};
}

StreamRecord* hdAvcIfo_PlayItemSTN::Stream(UInt32 i, UInt32 kind, UInt32 k) {
    if (i >= m_capacity || kind >= kKinds || k >= m_headers[i].counts[kind]) return nullptr;
    size_t at = static_cast<size_t>(i) * m_streams.Total() + k;
    for (UInt32 before = 0; before < kind; ++before) at += m_streams.Of(before);
    return &m_pool[at];
}

const StreamRecord* hdAvcIfo_PlayItemSTN::Stream(UInt32 i, UInt32 kind, UInt32 k) const {
    return const_cast<hdAvcIfo_PlayItemSTN*>(this)->Stream(i, kind, k);
}

UInt32 hdAvcIfo_PlayItemSTN::CalcLength(UInt32 i) {
    if (i >= m_capacity) return 0;
    Header& h = m_headers[i];
    UInt32 streams = 0;
    for (UInt32 kind = 0; kind < kKinds; ++kind) streams += h.counts[kind];
    h.length = static_cast<UInt16>(kStnFixed + kStreamSize * streams);
    return h.length;
}

UInt32 hdAvcIfo_PlayItemSTN::SetCount(UInt32 i, UInt32 kind, UInt32 count) {
    // A count above its run would let the streams reach into the next item's.
    if (i >= m_capacity || kind >= kKinds || count > m_streams.Of(kind)) return kBadArgument;
    m_headers[i].counts[kind] = static_cast<UInt8>(count);
    return 0;
}

UInt32 hdAvcIfo_PlayItemSTN::GetCount(UInt32 i, UInt32 kind, UInt32* count) const {
    if (count == nullptr || i >= m_capacity || kind >= kKinds) return kBadArgument;
    *count = m_headers[i].counts[kind];
    return 0;
}

UInt32 hdAvcIfo_PlayItemSTN::GetHeader(UInt32 i, Header* header) const {
    if (header == nullptr || i >= m_capacity) return kBadArgument;
    *header = m_headers[i];
    return 0;
}

bool hdAvcIfo_PlayItemSTN::IsWithinLimits(UInt32 i) const {
    if (i >= m_capacity) return false;
    for (UInt32 kind = 0; kind < kKinds; ++kind)
        if (m_headers[i].counts[kind] > m_streams.Of(kind)) return false;
    return true;
}

UInt32 hdAvcIfo_PlayItemSTN::CopyItem(UInt32 to, UInt32 from) {
    if (to >= m_capacity || from >= m_capacity) return kBadArgument;
    if (to == from) return 0;
    m_headers[to] = m_headers[from];
    size_t run = m_streams.Total();
    if (run == 0) return 0;
    std::memmove(&m_pool[to * run], &m_pool[from * run], run * sizeof(StreamRecord));
    return 0;
}

UInt32 hdAvcIfo_PlayItemSTN::SetStream(UInt32 i, UInt32 kind, UInt32 k, const StreamInfo* info) {
    StreamRecord* s = Stream(i, kind, k);
    if (s == nullptr || info == nullptr) return kBadArgument;
    const StreamRecord& in = info->record;
    s->entryLength = 9;
    s->entryType = in.entryType;
    s->attrLength = 5;
    s->stream_coding_type = in.stream_coding_type;
    std::memcpy(s->attr, in.attr, 4);
    if (kind == kVideo || kind == kAudio) s->attr[0] = static_cast<UInt8>((info->format & 0xf) << 4 | (info->rate & 0xf));
    if (in.entryType != 1 && in.entryType != 2) return kBadArgument;
    s->pid = in.pid;
    std::memset(s->entryReserved, 0, sizeof s->entryReserved);
    if (in.entryType == 1) {
        s->ref_to_SubPath_id = s->ref_to_subClip_entry_id = 0;
        std::memcpy(s->entryReserved, in.entryReserved, 6);
    } else {
        s->ref_to_SubPath_id = in.ref_to_SubPath_id;
        s->ref_to_subClip_entry_id = in.ref_to_subClip_entry_id;
        std::memcpy(s->entryReserved, in.entryReserved, 4);
    }
    return 0;
}

UInt32 hdAvcIfo_PlayItemSTN::GetStream(UInt32 i, UInt32 kind, UInt32 k, StreamInfo* info) const {
    const StreamRecord* s = Stream(i, kind, k);
    if (s == nullptr || info == nullptr) return kBadArgument;
    info->record = *s;
    info->format = info->rate = 0;
    if (kind == kVideo || kind == kAudio) {
        info->format = s->attr[0] >> 4;
        info->rate = s->attr[0] & 0xf;
    }
    return s->entryType == 1 || s->entryType == 2 ? 0 : kBadArgument;
}

UInt32 hdAvcIfo_PlayItemSTN::ReadWrite(UInt32 mode, UInt32 i) {
    if (i >= m_capacity || mp_file == nullptr) return HDAVC_DB_LOGGED(kPlayItemSTNSource, kBadArgument);
    if (mode == kWrite) CalcLength(i);
    Header& h = m_headers[i];
    Transfer t{*mp_file, mode};
    t.d16(&h.length).bytes(h.reserved, 2);
    for (UInt32 kind = 0; kind < kKinds && t.rc == 0; ++kind) {
        t.d8(&h.counts[kind]);
        if (t.rc == 0 && h.counts[kind] > m_streams.Of(kind)) {
            // Nothing past the capacity is ever reached through a count read here.
            h.counts[kind] = 0;
            return HDAVC_DB_LOGGED(kPlayItemSTNSource, kOverCapacity);
        }
    }
    t.bytes(h.reserved2, 8);
    for (UInt32 kind = 0; kind < kKinds && t.rc == 0; ++kind) {
        for (UInt32 k = 0; k < h.counts[kind] && t.rc == 0; ++k) {
            StreamRecord* s = Stream(i, kind, k);
            if (mode == kWrite) s->entryLength = 9;
            t.d8(&s->entryLength).d8(&s->entryType);
            if (t.rc != 0) break;
            if (s->entryType == 1) {
                t.d16(&s->pid).bytes(s->entryReserved, 6);
            } else if (s->entryType == 2) {
                t.d8(&s->ref_to_SubPath_id).d8(&s->ref_to_subClip_entry_id).d16(&s->pid).bytes(s->entryReserved, 4);
            } else {
                return HDAVC_DB_LOGGED(kPlayItemSTNSource, kBadArgument);
            }
            t.d8(&s->attrLength).d8(&s->stream_coding_type).bytes(s->attr, 4);
        }
    }
    return HDAVC_DB_LOGGED(kPlayItemSTNSource, t.rc);
}

// ---- the PlayList block ----

hdAvcIfo_PlayList::hdAvcIfo_PlayList(hdAvcIfo_File* file, UInt32 itemCapacity,
                                     const hdAvcIfo_PlayItemSTN::Capacities& streams, UInt32 subPathCapacity)
    : mp_file(file), m_itemCapacity(itemCapacity), m_subPathCapacity(subPathCapacity) {
    if (file == nullptr) {
        m_initResult = HDAVC_DB_LOGGED(kPlayListSource, kBadArgument);
        return;
    }
    try {
        if (itemCapacity != 0) {
            m_gi = std::make_unique<hdAvcIfo_PlayItemGI>(file, itemCapacity);
            m_stn = std::make_unique<hdAvcIfo_PlayItemSTN>(file, itemCapacity, streams);
        }
        if (subPathCapacity != 0) m_subPaths = std::make_unique<hdAvcIfo_SubPath>(file, subPathCapacity);
    } catch (const std::bad_alloc&) {
        m_initResult = kNoMemory;
    }
    if (m_initResult == 0 && ((m_gi && m_gi->GetCapacity() != itemCapacity) ||
                              (m_stn && m_stn->GetCapacity() != itemCapacity) ||
                              (m_subPaths && m_subPaths->GetCapacity() != subPathCapacity)))
        m_initResult = kNoMemory;
    if (m_initResult != 0) {
        HDAVC_DB_LOG(kPlayListSource, m_initResult);
        m_gi.reset();
        m_stn.reset();
        m_subPaths.reset();
        m_itemCapacity = m_subPathCapacity = 0;
    }
    Initialize();
}

void hdAvcIfo_PlayList::Initialize() {
    if (m_stn) m_stn->Initialize();
    if (m_gi) m_gi->Initialize();
    if (m_subPaths) m_subPaths->Initialize();
    m_header = HeaderRecord{};
    m_header.length = CalcLength();
}

void hdAvcIfo_PlayList::InitPlayItemRecord(PlayItemRecord* r) {
    if (r == nullptr) return;
    *r = PlayItemRecord{};
    std::memcpy(r->Clip_codec_identifier, "M2TS", 4);
    const UInt8 clear[hdAvcIfo_UO::kFlagCount] = {};
    hdAvcIfo_UO::PackUOMask(clear, r->UO_mask_table);
}

UInt32 hdAvcIfo_PlayList::CalcLength() {
    UInt32 length = 6;
    for (UInt32 i = 0; i < m_header.number_of_PlayItems; ++i) {
        UInt32 stn = m_stn ? m_stn->GetSize(i) : 0;
        if (stn == 0 || !m_gi) return 0;
        m_gi->SetLength(i, stn);
        length += stn + kPlayItemFixed + 2;
    }
    return length + hdAvcIfo_SubPath::kFileSize * m_header.number_of_SubPaths;
}

bool hdAvcIfo_PlayList::IsValid() const {
    if (m_header.number_of_PlayItems > m_itemCapacity || m_header.number_of_SubPaths > m_subPathCapacity) return false;
    for (UInt32 i = 0; i < m_header.number_of_PlayItems; ++i)
        if (!m_stn || !m_stn->IsWithinLimits(i)) return false;
    return true;
}

void hdAvcIfo_PlayList::GetHeader(HeaderRecord* header) const {
    if (header != nullptr) *header = m_header;
}

UInt32 hdAvcIfo_PlayList::ReadWrite(UInt32 mode) {
    if (m_initResult != 0) return m_initResult;
    if (mode == kWrite) {
        if (!IsValid()) return HDAVC_DB_LOGGED(kPlayListSource, kWriteOverCapacity);
        m_header.length = CalcLength();
    }
    Transfer t{*mp_file, mode};
    UInt16 items = m_header.number_of_PlayItems;
    UInt16 subPaths = m_header.number_of_SubPaths;
    t.d32(&m_header.length).bytes(m_header.reserved, 2).d16(&items);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kPlayListSource, t.rc);
    if (items > m_itemCapacity) return HDAVC_DB_LOGGED(kPlayListSource, kOverCapacity);
    t.d16(&subPaths);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kPlayListSource, t.rc);
    if (subPaths > m_subPathCapacity) return HDAVC_DB_LOGGED(kPlayListSource, kOverCapacity);
    m_header.number_of_PlayItems = items;
    m_header.number_of_SubPaths = subPaths;
    if (items > 0 && (!m_gi || !m_stn)) return HDAVC_DB_LOGGED(kPlayListSource, kBadArgument);
    for (UInt32 i = 0; i < items; ++i) {
        UInt32 rc = m_gi->ReadWrite(mode, i);
        if (rc == 0) rc = m_stn->ReadWrite(mode, i);
        if (rc != 0) return HDAVC_DB_LOGGED(kPlayListSource, rc);
    }
    if (!m_subPaths) return HDAVC_DB_LOGGED(kPlayListSource, kBadArgument);
    for (UInt32 n = 0; n < subPaths; ++n) {
        UInt32 rc = m_subPaths->ReadWrite(mode, n);
        if (rc != 0) return HDAVC_DB_LOGGED(kPlayListSource, rc);
    }
    return 0;
}

void hdAvcIfo_PlayList::ClearCounts(UInt32 i) {
    for (UInt32 kind = 0; kind < hdAvcIfo_PlayItemSTN::kKinds; ++kind) {
        UInt32 rc = m_stn->SetCount(i, kind, 0);
        if (rc != 0) HDAVC_DB_LOG(kPlayListSource, rc);
    }
}

UInt32 hdAvcIfo_PlayList::MoveItem(UInt32 to, UInt32 from) {
    UInt32 rc = m_gi->CopyItem(to, from);
    return rc != 0 ? rc : m_stn->CopyItem(to, from);
}

UInt32 hdAvcIfo_PlayList::AddPlayItem(UInt32* index, const PlayItemRecord* record) {
    if (!m_gi || !m_stn) return kBadArgument;
    UInt32 n = m_header.number_of_PlayItems;
    if (n >= m_itemCapacity) return kPlayItemsFull;
    if (record == nullptr) return kBadArgument;
    m_gi->SetItem(n, record);
    ClearCounts(n);
    ++m_header.number_of_PlayItems;
    if (index != nullptr) *index = n;
    return 0;
}

UInt32 hdAvcIfo_PlayList::InsertPlayItem(UInt32 n, const PlayItemRecord* record) {
    if (!m_gi || !m_stn) return kBadArgument;
    UInt32 count = m_header.number_of_PlayItems;
    if (count >= m_itemCapacity) return kPlayItemsFull;
    if (n >= count || record == nullptr) return kBadArgument;
    for (UInt32 i = count; i > n; --i) MoveItem(i, i - 1);
    m_gi->SetItem(n, record);
    ClearCounts(n);
    ++m_header.number_of_PlayItems;
    return 0;
}

UInt32 hdAvcIfo_PlayList::DeletePlayItem(UInt32 n) {
    UInt32 count = m_header.number_of_PlayItems;
    if (n >= count || !m_gi || !m_stn) return kNoEntry;
    for (UInt32 i = n; i + 1 < count; ++i) MoveItem(i, i + 1);
    ClearCounts(count - 1);
    --m_header.number_of_PlayItems;
    return 0;
}

UInt32 hdAvcIfo_PlayList::DividePlayItem(UInt32 n, UInt8 connection, UInt32 time) {
    if (!m_gi || !m_stn) return kBadArgument;
    UInt32 count = m_header.number_of_PlayItems;
    if (count >= m_itemCapacity) return kPlayItemsFull;
    if (n >= count) return kBadArgument;
    for (UInt32 i = count; i > n; --i) MoveItem(i, i - 1);
    PlayItemRecord* second = m_gi->At(n + 1);
    second->connection_condition = connection;
    second->IN_time = time;
    PlayItemRecord* first = m_gi->At(n);
    first->OUT_time = time;
    first->still_mode = 0;
    first->still_time = 0;
    ++m_header.number_of_PlayItems;
    return 0;
}

UInt64 hdAvcIfo_PlayList::GetTotalDuration() const {
    UInt64 total = 0;
    if (!m_gi) return 0;
    for (UInt32 i = 0; i < m_header.number_of_PlayItems; ++i) {
        const PlayItemRecord* r = m_gi->At(i);
        total += static_cast<UInt64>(r->OUT_time - r->IN_time);
        if (r->still_mode == 1) total += static_cast<UInt64>(r->still_time) * 45000;
    }
    return total;
}
