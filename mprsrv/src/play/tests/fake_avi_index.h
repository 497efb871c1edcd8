// An AV index in memory for the play lists' cases: contents by date (oldest first, in the
// order added within a date) and the AVCHD recording-order list, answered as the media
// core's queries answer (a list query writes at most maxCount entries and counts those).
// Installed as the play lists' index; every query is counted.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "mprsrv/src/play/mprsrv_playlist.h"

namespace fakeavi {

struct Content {
    uint32_t id;
    uint32_t date;       // YYYYMMDD
    uint32_t typeCombi;  // 16 AVCHD, 8 AVC MP4, 4 MPEG-4 MP4
    uint32_t dcfNumber;
};

struct Index {
    std::vector<Content> contents;      // by date, then as added
    std::vector<uint32_t> recOrder;     // AVCHD ids in recording order
    std::map<uint32_t, uint32_t> failAt;  // query number (1-6) -> result it answers
    uint32_t calls = 0;
    uint32_t lastMmgrId = 0;

    void Clear() { *this = Index{}; }
    // `count` contents of one date, ids from the next free one.
    void AddDate(uint32_t date, uint32_t count, uint32_t typeCombi = 8) {
        for (uint32_t i = 0; i < count; ++i) Add(date, typeCombi);
    }
    uint32_t Add(uint32_t date, uint32_t typeCombi) {
        uint32_t id = static_cast<uint32_t>(contents.size()) + 1;
        Content c{id, date, typeCombi, 1000000 + id};
        auto at = std::upper_bound(contents.begin(), contents.end(), date,
                                   [](uint32_t d, const Content& x) { return d < x.date; });
        contents.insert(at, c);
        if (typeCombi == 16) recOrder.push_back(id);
        return id;
    }
    std::vector<uint32_t> Dates(uint32_t typeCombi, uint32_t start, uint32_t end) const {
        std::vector<uint32_t> dates;
        for (const Content& c : contents) {
            if ((c.typeCombi & typeCombi) == 0) continue;
            if (start != 0 && c.date < start) continue;
            if (end != 0 && c.date > end) continue;
            if (dates.empty() || dates.back() != c.date) dates.push_back(c.date);
        }
        return dates;
    }
    std::vector<uint32_t> Ids(uint32_t grp, uint32_t folder, uint32_t typeCombi) const {
        std::vector<uint32_t> ids;
        if (grp == 5) {
            if ((typeCombi & 16) != 0) ids = recOrder;
            return ids;
        }
        for (const Content& c : contents) {
            if ((c.typeCombi & typeCombi) != 0 && c.date == folder) ids.push_back(c.id);
        }
        return ids;
    }
    const Content* Find(uint32_t id) const {
        for (const Content& c : contents) {
            if (c.id == id) return &c;
        }
        return nullptr;
    }
    // The seeded failure of query `n`, counted.
    uint32_t Enter(uint32_t n, uint32_t mmgrId) {
        ++calls;
        lastMmgrId = mmgrId;
        auto found = failAt.find(n);
        return found == failAt.end() ? 0 : found->second;
    }
};

inline Index& Get() {
    static Index index;
    return index;
}

inline uint32_t Window(const std::vector<uint32_t>& all, uint32_t startPos, uint32_t maxCount, uint32_t* out) {
    uint32_t n = 0;
    for (size_t i = startPos; i < all.size() && n < maxCount; ++i) out[n++] = all[i];
    return n;
}

inline uint32_t DateCount(uint32_t mmgrId, uint32_t typeCombi, uint32_t, uint32_t start, uint32_t end, uint32_t* count) {
    if (uint32_t r = Get().Enter(1, mmgrId)) return r;
    *count = static_cast<uint32_t>(Get().Dates(typeCombi, start, end).size());
    return 0;
}
inline uint32_t DateIds(uint32_t mmgrId, uint32_t typeCombi, uint32_t, uint32_t start, uint32_t end, uint32_t max,
                        uint32_t* count, uint32_t* dates) {
    if (uint32_t r = Get().Enter(2, mmgrId)) return r;
    *count = Window(Get().Dates(typeCombi, start, end), 0, max, dates);
    return 0;
}
inline uint32_t ContentsCount(uint32_t mmgrId, uint32_t grp, uint32_t folder, uint32_t typeCombi, uint32_t,
                              uint32_t* count) {
    if (uint32_t r = Get().Enter(3, mmgrId)) return r;
    *count = static_cast<uint32_t>(Get().Ids(grp, folder, typeCombi).size());
    return 0;
}
inline uint32_t ContentIds(uint32_t mmgrId, uint32_t grp, uint32_t folder, uint32_t typeCombi, uint32_t,
                           uint32_t start, uint32_t max, uint32_t* count, uint32_t* ids) {
    if (uint32_t r = Get().Enter(4, mmgrId)) return r;
    *count = Window(Get().Ids(grp, folder, typeCombi), start, max, ids);
    return 0;
}
inline uint32_t CountByType(uint32_t mmgrId, uint32_t typeCombi, uint32_t* count) {
    if (uint32_t r = Get().Enter(5, mmgrId)) return r;
    *count = 0;
    for (const Content& c : Get().contents) *count += (c.typeCombi & typeCombi) != 0 ? 1 : 0;
    return 0;
}
inline uint32_t Attributes(uint32_t mmgrId, uint32_t maxCount, const uint32_t* ids, DscContentAttrib* out) {
    if (uint32_t r = Get().Enter(6, mmgrId)) return r;
    if (maxCount != 1) return 4;
    const Content* c = Get().Find(ids[0]);
    if (c == nullptr) return 1;
    std::memset(out, 0, sizeof *out);
    out->dcfNumberInfo.type = c->typeCombi;
    out->dcfNumberInfo.dcfNumber = c->dcfNumber;
    out->contentCreationTime.year = static_cast<UInt16>(c->date / 10000);
    out->contentCreationTime.month = static_cast<UInt8>(c->date / 100 % 100);
    out->contentCreationTime.day = static_cast<UInt8>(c->date % 100);
    return 0;
}
inline uint32_t EntryIds(uint32_t mmgrId, uint32_t count, const uint32_t* ids, MPR::EntryId* out) {
    if (uint32_t r = Get().Enter(7, mmgrId)) return r;
    if (count != 1 || Get().Find(ids[0]) == nullptr) return 4;
    *out = MPR::EntryId{1, 2, ids[0]};
    return 0;
}

inline const MprsrvPlayListAvi kIndex = {DateCount, DateIds, ContentsCount, ContentIds,
                                         CountByType, Attributes, EntryIds};

}  // namespace fakeavi
