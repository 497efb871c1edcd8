#include "ifo/hdavc/DB/hdavc_cpi.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_cpi {
constexpr const char* kCpiSource = "./DB/hdAvcIfo_CPI";
constexpr UInt32 kStreamMapStart = 14;  // EP_map_for_one_stream_PID from the first byte of EP_map()
constexpr UInt32 kDefaultPid = 0x1011;

struct HdavcIEndClass {
    UInt32 below;  // byte lengths under this belong to the class
    UInt32 maxBytes;
    UInt32 maxPackets;
};
constexpr HdavcIEndClass kIEndClasses[] = {
    {0, 0, 0},  // class 0: never produced
    {0x20000, 0x1ffff, 682},     {0x40000, 0x3ffff, 1365},    {0x60000, 0x5ffff, 2047},
    {0x90000, 0x8ffff, 3071},    {0xe0000, 0xdffff, 4778},    {0x140000, 0x13ffff, 6826},
};
}  // namespace hdavc_cpi

using namespace hdavc_cpi;

EpEntryRecord EpEntryRecord::Make(UInt32 pts24, UInt32 size, UInt32 iEndPackets, bool angle) {
    EpEntryRecord r{};
    r.bytes[0] = static_cast<UInt8>(pts24);
    r.bytes[1] = static_cast<UInt8>(pts24 >> 8);
    r.bytes[2] = static_cast<UInt8>(pts24 >> 16);
    r.bytes[3] = static_cast<UInt8>(size);
    r.bytes[4] = static_cast<UInt8>(size >> 8);
    r.bytes[5] = static_cast<UInt8>((size >> 16 & 0xf) | (angle ? 0x10 : 0) | (iEndPackets & 7) << 5);
    r.bytes[6] = static_cast<UInt8>(iEndPackets >> 3);
    r.bytes[7] = static_cast<UInt8>(iEndPackets >> 11);
    return r;
}

hdAvcIfo_CPI::hdAvcIfo_CPI(hdAvcIfo_File* file, UInt32 coarseCapacity, UInt32 fineCapacity, UInt32* result)
    : mp_record(nullptr), m_epMapPos(0), m_streamMapPos(0), m_coarseCapacity(0), m_fineCapacity(0), mp_file(nullptr),
      m_sizeByFile(0) {
    UInt32 rc = Init(coarseCapacity, fineCapacity);
    if (rc == 0) rc = SetFile(file);
    if (rc != 0) Release();
    if (result != nullptr) *result = rc;
}

hdAvcIfo_CPI::~hdAvcIfo_CPI() { Release(); }

void hdAvcIfo_CPI::FreeTables() {
    if (mp_record == nullptr) return;
    delete[] mp_record->coarse;
    delete[] mp_record->fine;
    mp_record->coarse = nullptr;
    mp_record->fine = nullptr;
}

void hdAvcIfo_CPI::Release() {
    FreeTables();
    delete mp_record;
    mp_record = nullptr;
}

UInt32 hdAvcIfo_CPI::AllocTables(UInt32 coarse, UInt32 fine) {
    FreeTables();
    mp_record->coarse = new (std::nothrow) CpiCoarseEntry[coarse > 0 ? coarse : 1];
    mp_record->fine = new (std::nothrow) UInt8[fine > 0 ? fine : 1][4];
    if (mp_record->coarse == nullptr || mp_record->fine == nullptr) return kNoMemory;
    return 0;
}

UInt32 hdAvcIfo_CPI::Init(UInt32 coarseCapacity, UInt32 fineCapacity) {
    if (fineCapacity > kMaxFineCapacity || coarseCapacity > kMaxCoarseCapacity) {
        HDAVC_DB_LOG(kCpiSource, kBadArgument);
        m_coarseCapacity = m_fineCapacity = 0;
        Release();
        HDAVC_DB_LOG(kCpiSource, kBadArgument);
        return kBadArgument;
    }
    Release();
    mp_record = new (std::nothrow) CpiRecord{};
    if (mp_record == nullptr) {
        HDAVC_DB_LOG(kCpiSource, kNoMemory);
        return kNoMemory;
    }
    if (coarseCapacity == 0 || fineCapacity == 0) {
        m_sizeByFile = 1;
        m_coarseCapacity = coarseCapacity;
        m_fineCapacity = fineCapacity;
        return 0;
    }
    m_sizeByFile = 0;
    if (AllocTables(coarseCapacity, fineCapacity) != 0) {
        m_coarseCapacity = m_fineCapacity = 0;
        Release();
        HDAVC_DB_LOG(kCpiSource, kNoMemory);
        return kNoMemory;
    }
    m_coarseCapacity = coarseCapacity;
    m_fineCapacity = fineCapacity;
    return 0;
}

UInt32 hdAvcIfo_CPI::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    mp_file = file;
    return 0;
}

UInt32 hdAvcIfo_CPI::InitDefault() {
    if (mp_record == nullptr) return kNoData;
    CpiRecord& r = *mp_record;
    r.length = 0;
    r.header[0] = 0;
    r.header[1] = 1;  // CPI_type 1
    r.epMapReserved = 0;
    r.numberOfStreamPidEntries = 1;
    r.streamPid = kDefaultPid;
    r.reserved = 0;
    r.epStreamType = 1;
    r.numberOfCoarse = r.numberOfFine = r.streamMapStartAddress = r.fineTableStartAddress = 0;
    m_epMapPos = m_streamMapPos = 0;
    if (m_sizeByFile != 0) {
        FreeTables();
        m_coarseCapacity = m_fineCapacity = 0;
    }
    return 0;
}

// ---- packing ----

void hdAvcIfo_CPI::UnpackCoarse(const CpiCoarseEntry& e, Coarse* out) {
    UInt32 word = static_cast<UInt32>(e.head[0]) << 24 | e.head[1] << 16 | e.head[2] << 8 | e.head[3];
    out->refToFineId = word >> 14;
    out->ptsCoarse = word & 0x3fff;
    out->spnCoarse = e.spn;
}

void hdAvcIfo_CPI::PackCoarse(const Coarse& in, CpiCoarseEntry* e) {
    UInt32 word = (in.refToFineId & 0x3ffff) << 14 | (in.ptsCoarse & 0x3fff);
    e->head[0] = static_cast<UInt8>(word >> 24);
    e->head[1] = static_cast<UInt8>(word >> 16);
    e->head[2] = static_cast<UInt8>(word >> 8);
    e->head[3] = static_cast<UInt8>(word);
    e->spn = in.spnCoarse;
}

void hdAvcIfo_CPI::UnpackFine(const UInt8 e[4], Fine* out) {
    UInt32 word = static_cast<UInt32>(e[0]) << 24 | e[1] << 16 | e[2] << 8 | e[3];
    out->angle = word >> 31;
    out->iEndOffset = word >> 28 & 7;
    out->ptsFine = word >> 17 & 0x7ff;
    out->spnFine = word & 0x1ffff;
}

void hdAvcIfo_CPI::PackFine(const Fine& in, UInt8 e[4]) {
    UInt32 word = (in.angle & 1) << 31 | (in.iEndOffset & 7) << 28 | (in.ptsFine & 0x7ff) << 17 | (in.spnFine & 0x1ffff);
    e[0] = static_cast<UInt8>(word >> 24);
    e[1] = static_cast<UInt8>(word >> 16);
    e[2] = static_cast<UInt8>(word >> 8);
    e[3] = static_cast<UInt8>(word);
}

UInt32 hdAvcIfo_CPI::ComposePts(UInt32 coarse, UInt32 fine) const {
    Coarse c;
    Fine f;
    UnpackCoarse(mp_record->coarse[coarse], &c);
    UnpackFine(mp_record->fine[fine], &f);
    return ((c.ptsCoarse << 18) & ~0x7ffffu) | f.ptsFine << 8;
}

UInt32 hdAvcIfo_CPI::ComposePts24(UInt32 coarse, UInt32 fine) const {
    Coarse c;
    Fine f;
    UnpackCoarse(mp_record->coarse[coarse], &c);
    UnpackFine(mp_record->fine[fine], &f);
    return ((c.ptsCoarse << 10) & 0xfff800) | f.ptsFine;
}

UInt32 hdAvcIfo_CPI::ComposeSpn(UInt32 coarse, UInt32 fine) const {
    Fine f;
    UnpackFine(mp_record->fine[fine], &f);
    return (mp_record->coarse[coarse].spn & ~0x1ffffu) | f.spnFine;
}

UInt32 hdAvcIfo_CPI::GetIEndOffset(UInt32 bytes) {
    for (UInt32 k = 1; k < sizeof kIEndClasses / sizeof kIEndClasses[0]; ++k)
        if (bytes < kIEndClasses[k].below) return k;
    return 7;
}

UInt32 hdAvcIfo_CPI::GetIEndMaxBytes(UInt32 iEndClass, UInt32* bytes) {
    if (iEndClass == 0 || iEndClass >= 7) {
        *bytes = 0;
        return iEndClass == 0 ? kIEndZero : kIEndBeyond;
    }
    *bytes = kIEndClasses[iEndClass].maxBytes;
    return 0;
}

UInt32 hdAvcIfo_CPI::GetIEndMaxPackets(UInt32 iEndClass, UInt32* packets) {
    if (iEndClass == 0 || iEndClass >= 7) {
        *packets = 0;
        return iEndClass == 0 ? kIEndZero : kIEndBeyond;
    }
    *packets = kIEndClasses[iEndClass].maxPackets;
    return 0;
}

void hdAvcIfo_CPI::PackStreamPidEntry(UInt8 out[6]) const {
    const CpiRecord& r = *mp_record;
    UInt64 bits = static_cast<UInt64>(r.reserved & 0x3ff) << 38 | static_cast<UInt64>(r.epStreamType & 0xf) << 34 |
                  static_cast<UInt64>(r.numberOfCoarse & 0xffff) << 18 | (r.numberOfFine & 0x3ffff);
    for (int i = 0; i < 6; ++i) out[i] = static_cast<UInt8>(bits >> (40 - 8 * i));
}

void hdAvcIfo_CPI::UnpackStreamPidEntry(const UInt8 in[6]) {
    UInt64 bits = 0;
    for (int i = 0; i < 6; ++i) bits = bits << 8 | in[i];
    CpiRecord& r = *mp_record;
    r.reserved = static_cast<UInt16>(bits >> 38 & 0x3ff);
    r.epStreamType = static_cast<UInt16>(bits >> 34 & 0xf);
    r.numberOfCoarse = static_cast<UInt32>(bits >> 18 & 0xffff);
    r.numberOfFine = static_cast<UInt32>(bits & 0x3ffff);
}

// ---- file ----

UInt32 hdAvcIfo_CPI::CalcLength() {
    if (mp_record == nullptr) return 0;
    CpiRecord& r = *mp_record;
    UInt32 n = r.numberOfStreamPidEntries;
    if (n == 1 && r.numberOfFine == 0) return r.length = 0;
    UInt32 length = 4 + 12 * n;
    if (n >= 1) length += 4 + 8 * r.numberOfCoarse + 4 * r.numberOfFine;
    return r.length = length;
}

UInt32 hdAvcIfo_CPI::GetSize(UInt32* bytes) {
    if (bytes == nullptr || mp_record == nullptr) return kBadArgument;
    *bytes = CalcLength() + 4;
    return 0;
}

UInt32 hdAvcIfo_CPI::Rw(UInt32 mode) {
    if (mp_record == nullptr || mp_file == nullptr) return kBadArgument;
    CpiRecord& r = *mp_record;
    hdAvcIfo_File& f = *mp_file;
    if (mode == kWrite) CalcLength();
    UInt32 rc = f.RwData32(mode, &r.length);
    if (rc != 0 || r.length == 0) return rc;
    if ((rc = f.Access(mode, r.header, 2)) != 0) return rc;
    m_epMapPos = f.GetStreamPosition();
    if ((rc = f.Access(mode, &r.epMapReserved, 1)) != 0) return rc;
    if ((rc = f.RwData8(mode, &r.numberOfStreamPidEntries)) != 0) return rc;
    if (r.numberOfStreamPidEntries > 1) {
        HDAVC_DB_LOG(kCpiSource, kOverCapacity);
        return kOverCapacity;
    }
    if (r.numberOfStreamPidEntries == 0) return 0;
    if ((rc = f.RwData16(mode, &r.streamPid)) != 0) return rc;
    UInt8 packed[6];
    if (mode == kWrite) PackStreamPidEntry(packed);
    if ((rc = f.Access(mode, packed, 6)) != 0) return rc;
    if (mode == kRead) {
        UnpackStreamPidEntry(packed);
        if (m_sizeByFile != 0) {
            if (AllocTables(r.numberOfCoarse, r.numberOfFine) != 0) {
                HDAVC_DB_LOG(kCpiSource, kNoMemory);
                Release();
                return kNoMemory;
            }
            m_coarseCapacity = r.numberOfCoarse;
            m_fineCapacity = r.numberOfFine;
        }
    }
    if (r.numberOfCoarse > m_coarseCapacity || r.numberOfFine > m_fineCapacity) {
        // A refused read leaves an empty map, never counts beyond its tables.
        if (mode == kRead) r.numberOfCoarse = r.numberOfFine = 0;
        HDAVC_DB_LOG(kCpiSource, kOverCapacity);
        return kOverCapacity;
    }
    if (mode == kWrite) r.streamMapStartAddress = kStreamMapStart;
    if ((rc = f.RwData32(mode, &r.streamMapStartAddress)) != 0) return rc;
    if ((rc = f.RwPadTo(mode, m_epMapPos + r.streamMapStartAddress)) != 0) return rc;
    m_streamMapPos = f.GetStreamPosition();
    if (mode == kWrite) r.fineTableStartAddress = 4 + 8 * r.numberOfCoarse;
    if ((rc = f.RwData32(mode, &r.fineTableStartAddress)) != 0) return rc;
    for (UInt32 i = 0; i < r.numberOfCoarse; ++i) {
        if ((rc = f.Access(mode, r.coarse[i].head, 4)) != 0) return rc;
        if ((rc = f.RwData32(mode, &r.coarse[i].spn)) != 0) return rc;
    }
    if (mode == kRead && !CoarseRefsInOrder()) {
        r.numberOfCoarse = r.numberOfFine = 0;
        HDAVC_DB_LOG(kCpiSource, kOverCapacity);
        return kOverCapacity;
    }
    if ((rc = f.RwPadTo(mode, m_streamMapPos + r.fineTableStartAddress)) != 0) return rc;
    // The fine table is one run of 4-byte entries exactly as in the file.
    if (r.numberOfFine > 0) rc = f.Access(mode, r.fine, 4 * r.numberOfFine);
    return rc;
}

// The searches walk the fine entries from one coarse entry's reference up to the next's:
// the references must rise and stay inside the fine table.
bool hdAvcIfo_CPI::CoarseRefsInOrder() const {
    const CpiRecord& r = *mp_record;
    UInt32 previous = 0;
    for (UInt32 i = 0; i < r.numberOfCoarse; ++i) {
        Coarse c;
        UnpackCoarse(r.coarse[i], &c);
        if (c.refToFineId >= r.numberOfFine || (i > 0 && c.refToFineId <= previous)) return false;
        previous = c.refToFineId;
    }
    return true;
}

// ---- recording ----

UInt32 hdAvcIfo_CPI::AddEntryPoints(const EpEntryRecord* records, UInt32 count, UInt32 startSpn, UInt32* nextSpn) {
    if (mp_record == nullptr || (records == nullptr && count > 0) || nextSpn == nullptr) return kBadArgument;
    CpiRecord& r = *mp_record;
    if (r.numberOfFine + count > m_fineCapacity) {
        HDAVC_DB_LOG(kCpiSource, kFineFull);
        return kFineFull;
    }
    UInt32 prevTime = 0, prevSpn = 0;
    if (r.numberOfFine > 0 && r.numberOfCoarse > 0) {
        prevTime = ComposePts(r.numberOfCoarse - 1, r.numberOfFine - 1);
        prevSpn = ComposeSpn(r.numberOfCoarse - 1, r.numberOfFine - 1);
    }
    UInt32 spn = startSpn;
    for (UInt32 i = 0; i < count; ++i) {
        const EpEntryRecord& rec = records[i];
        UInt32 t24 = rec.Pts24();
        UInt32 iEndBytes = rec.IEndPackets() * 192;
        UInt32 f = r.numberOfFine;
        PackFine({0, GetIEndOffset(iEndBytes), t24 & 0x7ff, spn & 0x1ffff}, r.fine[f]);
        UInt32 t = t24 << 8;
        if (f == 0 || t >> 19 != prevTime >> 19 || spn >> 17 != prevSpn >> 17) {
            if (r.numberOfCoarse + 1 > m_coarseCapacity) {
                HDAVC_DB_LOG(kCpiSource, kCoarseFull);
                return kCoarseFull;
            }
            PackCoarse({f, t >> 18, spn}, &r.coarse[r.numberOfCoarse]);
            ++r.numberOfCoarse;
        }
        ++r.numberOfFine;
        prevTime = t;
        prevSpn = spn;
        spn += rec.Size();
    }
    *nextSpn = spn;
    return 0;
}

// ---- queries ----

UInt32 hdAvcIfo_CPI::GetEpNum(UInt32, UInt32* coarseCount, UInt32* fineCount) const {
    if (coarseCount != nullptr) *coarseCount = mp_record != nullptr ? mp_record->numberOfCoarse : 0;
    if (fineCount != nullptr) *fineCount = mp_record != nullptr ? mp_record->numberOfFine : 0;
    return 0;
}

UInt32 hdAvcIfo_CPI::CoarseOf(UInt32 fine, UInt32* coarse) {
    if (mp_record->numberOfCoarse == 0) return kBadEntry;
    return SearchEntry(0, fine, 0, kFloor, 0, mp_record->numberOfCoarse - 1, coarse);
}

Int32 hdAvcIfo_CPI::CompareEntry(UInt32 i, UInt32 kind, UInt32 key, UInt32 extra) {
    const CpiRecord& r = *mp_record;
    UInt32 value = 0;
    switch (kind) {
    case 0: {
        Coarse c;
        UnpackCoarse(r.coarse[i], &c);
        key &= 0x3ffff;
        value = c.refToFineId;
        break;
    }
    case 1:
    case 2: {
        Coarse c;
        UnpackCoarse(r.coarse[i], &c);
        if (c.refToFineId >= r.numberOfFine) return 0;
        value = kind == 1 ? ComposePts(i, c.refToFineId) : ComposeSpn(i, c.refToFineId);
        break;
    }
    case 3:
    case 5:
        if (extra >= r.numberOfCoarse) return 0;
        value = kind == 3 ? ComposePts(extra, i) : ComposeSpn(extra, i);
        break;
    case 4:
    case 6: {
        UInt32 coarse = 0;
        UInt32 rc = CoarseOf(i, &coarse);
        if (rc != 0) return static_cast<Int32>(rc);
        value = kind == 4 ? ComposePts(coarse, i) : ComposeSpn(coarse, i);
        break;
    }
    default: return 0;
    }
    return key < value ? -1 : key > value ? 1 : 0;
}

UInt32 hdAvcIfo_CPI::SearchEntry(UInt32 kind, UInt32 key, UInt32 extra, UInt32 mode, UInt32 first, UInt32 last,
                                 UInt32* index) {
    if (first > last) {
        HDAVC_DB_LOG(kCpiSource, kBadEntry);
        *index = 0;
        return kBadEntry;
    }
    // A comparison that failed in its own inner search ends the search with that code.
    auto compare = [&](UInt32 i, Int32* c) {
        *c = CompareEntry(i, kind, key, extra);
        return *c >= -1 && *c <= 1 ? 0u : static_cast<UInt32>(*c);
    };
    Int32 c = 0;
    UInt32 rc;
    if ((rc = compare(last, &c)) != 0) return rc;
    if (c == 0) return *index = last, 0u;
    if (c > 0) {
        *index = last;
        return mode == kFloor ? 0 : kBadEntry;
    }
    if ((rc = compare(first, &c)) != 0) return rc;
    if (c == 0) return *index = first, 0u;
    if (c < 0) {
        *index = first;
        if (mode == kCeiling) return 0;
        if (kind == 3 || kind == 4) return kNoEntry;
        HDAVC_DB_LOG(kCpiSource, kBadEntry);
        return kBadEntry;
    }
    auto inconsistent = [&](const char* which, UInt32 bound, UInt32 mid) {
        MonCtrl& err = hdAvcIfo_Mon::Err();
        err.PutTag();
        err.PutStr(" --crnt[");
        err.PutDec(mid);
        err.PutStrLn("]");
        err.PutStr(which);
        err.PutDec(bound);
        err.PutStrLn("]");
        HDAVC_DB_LOG(kCpiSource, kSearchInconsistent);
        *index = 0;
        return kSearchInconsistent;
    };
    UInt32 low = first, high = last;
    for (;;) {
        UInt32 mid = (low + high) / 2;
        Int32 cm;
        if ((rc = compare(mid, &cm)) != 0) return rc;
        if (cm == 0) return *index = mid, 0u;
        if ((rc = compare(low, &c)) != 0) return rc;
        if (c < 0) {
            if (mode == kCeiling) return *index = low, 0u;
            if (low != first) return *index = low - 1, 0u;
            HDAVC_DB_LOG(kCpiSource, kSearchInconsistent);
            return *index = 0, kSearchInconsistent;
        }
        if ((rc = compare(high, &c)) != 0) return rc;
        if (c > 0) {
            if (mode == kFloor) return *index = high, 0u;
            if (high != last) return *index = high + 1, 0u;
            HDAVC_DB_LOG(kCpiSource, kSearchInconsistent);
            return *index = 0, kSearchInconsistent;
        }
        if (low == high) return inconsistent(" --lower[", low, mid);
        if (cm > 0) {
            if (mid >= high) return inconsistent(" --upper[", high, mid);
            low = mid + 1;
        } else {
            if (mid <= low) return inconsistent(" --lower[", low, mid);
            high = mid - 1;
        }
        if (low > high) return *index = 0, 0u;
    }
}

UInt32 hdAvcIfo_CPI::GetEntryInfo(UInt32 n, EpEntryInfo* info) {
    if (mp_record == nullptr || info == nullptr) return kBadArgument;
    if (n >= mp_record->numberOfFine) {
        hdAvcIfo_Mon::ErrStr("@@@@@@@@@@@@@@@@@ req index:");
        hdAvcIfo_Mon::ErrDec(n);
        HDAVC_DB_LOG(kCpiSource, kBadArgument);
        return kBadArgument;
    }
    UInt32 k = 0;
    UInt32 rc = CoarseOf(n, &k);
    if (rc != 0) return rc;
    info->time = ComposePts(k, n);
    info->spn = ComposeSpn(k, n);
    Fine f;
    UnpackFine(mp_record->fine[n], &f);
    return GetIEndMaxBytes(f.iEndOffset, &info->iEndBytes);
}

UInt32 hdAvcIfo_CPI::GetEntryRecord(UInt32 n, UInt32 record[3]) {
    if (mp_record == nullptr || record == nullptr) return kBadArgument;
    if (n >= mp_record->numberOfFine) {
        HDAVC_DB_LOG(kCpiSource, kBadArgument);
        return kBadArgument;
    }
    UInt32 k = 0;
    UInt32 rc = CoarseOf(n, &k);
    if (rc != 0) return rc;
    Fine f;
    UnpackFine(mp_record->fine[n], &f);
    UInt32 packets = 0;
    rc = GetIEndMaxPackets(f.iEndOffset, &packets);
    record[0] = (record[0] & ~0xffffffu) | ComposePts24(k, n);
    record[1] = (record[1] & ~0x1fffffu) | (ComposeSpn(k, n) & 0xfffff) | f.angle << 20;
    record[2] = (record[2] & ~0x7ffffu) | (packets & 0x7ffff);
    return rc;
}

UInt32 hdAvcIfo_CPI::GetEntrySpn(UInt32 n, UInt32* spn) {
    EpEntryInfo info{};
    UInt32 rc = GetEntryInfo(n, &info);
    if (rc != 0 && rc != kIEndZero && rc != kIEndBeyond) return rc;
    if (spn != nullptr) *spn = info.spn;
    return 0;
}

UInt32 hdAvcIfo_CPI::SearchEntryByTime(UInt32 firstSpn, UInt32 lastSpn, UInt32 time, UInt32* index) {
    if (mp_record == nullptr || index == nullptr) return kBadArgument;
    const CpiRecord& r = *mp_record;
    if (r.numberOfCoarse == 0 || r.numberOfFine == 0) {
        HDAVC_DB_LOG(kCpiSource, kBadEntry);
        return kBadEntry;
    }
    UInt32 lastCoarse = r.numberOfCoarse - 1, lastFine = r.numberOfFine - 1;
    UInt32 v = 0;
    UInt32 rc = SearchEntry(2, firstSpn, 0, kCeiling, 0, lastCoarse, &v);
    if (rc != 0) rc = SearchEntry(2, firstSpn, 0, kFloor, 0, lastCoarse, &v);
    if (rc != 0) {
        HDAVC_DB_LOG(kCpiSource, rc);
        return rc;
    }
    auto ref = [&](UInt32 coarse) {
        Coarse c;
        UnpackCoarse(r.coarse[coarse], &c);
        return c.refToFineId;
    };
    // A sequence whose entry points all lie inside one coarse entry, not at its start, is
    // searched there: the coarse entry after it begins past the sequence's last packet.
    if (v > 0 && ComposeSpn(v, ref(v)) > lastSpn) --v;
    UInt32 a = 0, b = 0, found = 0;
    Coarse cv;
    UnpackCoarse(r.coarse[v], &cv);
    if (ComposePts(v, cv.refToFineId) > time) {
        UInt32 lower = ref(v == 0 ? 0 : v - 1);
        UInt32 upper = v == lastCoarse ? lastFine : ref(v + 1);
        SearchEntry(6, firstSpn, 0, kCeiling, lower, upper, &a);
        SearchEntry(6, lastSpn, 0, kFloor, lower, upper, &b);
        rc = SearchEntry(4, time, 0, kFloor, a, b, &found);
    } else {
        UInt32 w = 0, h = 0;
        if ((rc = SearchEntry(2, lastSpn, 0, kFloor, 0, lastCoarse, &w)) != 0 ||
            (rc = SearchEntry(1, time, 0, kFloor, v, w, &h)) != 0) {
            HDAVC_DB_LOG(kCpiSource, rc);
            return rc;
        }
        UInt32 from = ref(h);
        UInt32 to = h == lastCoarse ? lastFine : ref(h + 1) - 1;
        SearchEntry(5, firstSpn, h, kCeiling, from, to, &a);
        SearchEntry(5, lastSpn, h, kFloor, from, to, &b);
        rc = SearchEntry(3, time, h, kFloor, a, b, &found);
    }
    if (rc == kNoEntry) {
        *index = a;
        return 0;
    }
    if (rc != 0) {
        HDAVC_DB_LOG(kCpiSource, rc);
        return rc;
    }
    *index = found;
    return 0;
}

UInt32 hdAvcIfo_CPI::SearchEntryBySpn(UInt32 spn, UInt32* index) {
    if (mp_record == nullptr || index == nullptr) return kBadArgument;
    EpEntryInfo first{};
    UInt32 rc = GetEntryInfo(0, &first);
    if (rc != 0 && rc != kIEndZero && rc != kIEndBeyond) {
        HDAVC_DB_LOG(kCpiSource, rc);
        return rc;
    }
    if (first.spn > spn) {
        *index = 0;
        return 0;
    }
    rc = SearchEntry(6, spn, 0, kFloor, 0, mp_record->numberOfFine - 1, index);
    if (rc != 0) HDAVC_DB_LOG(kCpiSource, rc);
    return rc;
}

UInt32 hdAvcIfo_CPI::EstimateCoarseNum(UInt32 a, UInt32 b, UInt32* count) {
    if (mp_record == nullptr || count == nullptr || a >= mp_record->numberOfFine || b >= mp_record->numberOfFine ||
        a > b) {
        HDAVC_DB_LOG(kCpiSource, kBadArgument);
        return kBadArgument;
    }
    EpEntryInfo ia{}, ib{};
    UInt32 rc = GetEntryInfo(a, &ia);
    if (rc == 0) rc = GetEntryInfo(b, &ib);
    if (rc != 0) {
        HDAVC_DB_LOG(kCpiSource, rc);
        return rc;
    }
    *count = (ib.time - ia.time) / 0x7ffff + (ib.spn - ia.spn) / 0x1ffff + 2;
    return 0;
}

// ---- editing ----

UInt32 hdAvcIfo_CPI::TruncateEntries(UInt32 n, UInt32* spn) {
    if (mp_record == nullptr || n >= mp_record->numberOfFine) {
        HDAVC_DB_LOG(kCpiSource, kBadArgument);
        return kBadArgument;
    }
    UInt32 rc = GetEntrySpn(n, spn);
    if (rc == 0) rc = SetEntryNum(n);
    if (rc != 0) HDAVC_DB_LOG(kCpiSource, rc);
    return rc;
}

UInt32 hdAvcIfo_CPI::SetEntryNum(UInt32 n) {
    if (mp_record == nullptr) return kBadArgument;
    mp_record->numberOfFine = n;
    if (n == 0) {
        mp_record->numberOfCoarse = 0;
        return 0;
    }
    if (mp_record->numberOfCoarse == 0) return kBadEntry;
    UInt32 k = 0;
    UInt32 rc = SearchEntry(0, n - 1, 0, kFloor, 0, mp_record->numberOfCoarse - 1, &k);
    if (rc == 0) mp_record->numberOfCoarse = k + 1;
    return rc;
}

UInt32 hdAvcIfo_CPI::ShrinkTables() {
    if (mp_record == nullptr) return kBadArgument;
    CpiRecord& r = *mp_record;
    auto* coarse = new (std::nothrow) CpiCoarseEntry[r.numberOfCoarse > 0 ? r.numberOfCoarse : 1];
    auto* fine = new (std::nothrow) UInt8[r.numberOfFine > 0 ? r.numberOfFine : 1][4];
    if (coarse == nullptr || fine == nullptr) {
        // The old tables stay in use.
        delete[] coarse;
        delete[] fine;
        return 0;
    }
    if (r.numberOfCoarse > 0) std::memcpy(coarse, r.coarse, sizeof *coarse * r.numberOfCoarse);
    if (r.numberOfFine > 0) std::memcpy(fine, r.fine, 4 * r.numberOfFine);
    FreeTables();
    r.coarse = coarse;
    r.fine = fine;
    m_coarseCapacity = r.numberOfCoarse;
    m_fineCapacity = r.numberOfFine;
    return 0;
}

// ---- field access ----

UInt32 hdAvcIfo_CPI::SetCpiReserved(const UInt8* bytes) {
    if (mp_record == nullptr || bytes == nullptr) return kBadArgument;
    UInt8 type = mp_record->header[1] & 0xf;
    mp_record->header[0] = bytes[0];
    mp_record->header[1] = static_cast<UInt8>((bytes[1] & 0xf0) | type);
    return 0;
}
UInt32 hdAvcIfo_CPI::GetCpiReserved(UInt8* bytes) const {
    if (mp_record == nullptr || bytes == nullptr) return kBadArgument;
    bytes[0] = mp_record->header[0];
    bytes[1] = mp_record->header[1] & 0xf0;
    return 0;
}
UInt32 hdAvcIfo_CPI::SetEpMapReserved(const UInt8* byte) {
    if (mp_record == nullptr || byte == nullptr) return kBadArgument;
    mp_record->epMapReserved = *byte;
    return 0;
}
UInt32 hdAvcIfo_CPI::GetEpMapReserved(UInt8* byte) const {
    if (mp_record == nullptr || byte == nullptr) return kBadArgument;
    *byte = mp_record->epMapReserved;
    return 0;
}
UInt32 hdAvcIfo_CPI::SetStreamReserved(const UInt8* bytes) {
    if (mp_record == nullptr || bytes == nullptr) return kBadArgument;
    UInt16 value;
    std::memcpy(&value, bytes, 2);
    mp_record->reserved = value & 0x3ff;
    return 0;
}
UInt32 hdAvcIfo_CPI::GetStreamReserved(UInt8* bytes) const {
    if (mp_record == nullptr || bytes == nullptr) return kBadArgument;
    std::memcpy(bytes, &mp_record->reserved, 2);
    return 0;
}
UInt32 hdAvcIfo_CPI::SetRecord(const CpiRecord* record) {
    if (mp_record == nullptr || record == nullptr) return kBadArgument;
    // The tables stay this object's own: a record's table references are not taken over,
    // and counts beyond the tables are refused.
    if (record->numberOfCoarse > m_coarseCapacity || record->numberOfFine > m_fineCapacity) return kOverCapacity;
    CpiCoarseEntry* coarse = mp_record->coarse;
    UInt8(*fine)[4] = mp_record->fine;
    *mp_record = *record;
    mp_record->coarse = coarse;
    mp_record->fine = fine;
    return 0;
}
UInt32 hdAvcIfo_CPI::GetRecord(CpiRecord* record) const {
    if (mp_record == nullptr || record == nullptr) return kBadArgument;
    *record = *mp_record;
    return 0;
}
