/*
 * Answers the play lists' eight index queries from a list of contents held in memory. The list is
 * filled by mprindex_add or from a text file by mprindex_load, and mprindex_install swaps the
 * table kIndex in for the server's current one, which mprindex_uninstall puts back. Queries take
 * the shared lock, let enter count the call and return any seeded failure, then compute their
 * answer afresh from the contents. The "mpr" verb drives loading and installing from a scenario
 * and hands "answer" and "event" on to mprcore_verb.
 */
#include "main/mprindex/mprindex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "mprsrv/src/play/mprsrv_playlist.h"
#include "platform/sys/sys.h"
#include "main/mprindex/mprcore.h"
#include "sim/scenario/scenario.h"

namespace mprscript {

namespace {

constexpr uint32_t kInvalidParam = 4;
constexpr uint32_t kNoEntry = 1;
constexpr uint32_t kGrpRecOrder = 5;
// A content carries exactly this value, while a query passes a mask: 24 asks for AVCHD (16) and
// AVC MP4 (8) together.
constexpr uint32_t kAvchd = 16;

// The helpers that take an Index& don't lock; their callers hold `lock` around them.
struct Index {
    sys::Mutex lock;
    std::vector<MprIndexContent> contents;  // as given
    std::map<uint32_t, uint32_t> fail;
    // A query present in `fail` but absent here fails until it is reset.
    std::map<uint32_t, uint32_t> fail_left;  // the answers left of a query failing a number of times
    uint32_t calls = 0;
    const MprsrvPlayListAvi* before = nullptr;
};
Index& index() {
    static auto* i = new Index();
    return *i;
}

// The contents by date (stable within a date).
std::vector<const MprIndexContent*> by_date(const Index& x) {
    // These pointers lead into x.contents, so they hold only while the lock is held and the vector
    // is unchanged.
    std::vector<const MprIndexContent*> out;
    for (const MprIndexContent& c : x.contents) out.push_back(&c);
    std::stable_sort(out.begin(), out.end(),
                     [](const MprIndexContent* a, const MprIndexContent* b) { return a->date < b->date; });
    return out;
}

// Lists the distinct dates in ascending order. A bound of 0 is open, and both bounds are
// inclusive: contents dated 20240105, 20240103 and 20240105 give {20240103, 20240105}, and with
// start 20240104 just {20240105}.
std::vector<uint32_t> dates(const Index& x, uint32_t typeCombi, uint32_t start, uint32_t end) {
    std::vector<uint32_t> out;
    for (const MprIndexContent* c : by_date(x)) {
        if ((c->typeCombi & typeCombi) == 0) continue;
        if ((start != 0 && c->date < start) || (end != 0 && c->date > end)) continue;
        // Sorting puts equal dates side by side, so comparing with the last one kept is enough to
        // drop duplicates.
        if (out.empty() || out.back() != c->date) out.push_back(c->date);
    }
    return out;
}

std::vector<uint32_t> ids(const Index& x, uint32_t grp, uint32_t folder, uint32_t typeCombi) {
    std::vector<uint32_t> out;
    // Recording order ignores `folder` and keeps the order of x.contents; a mask without the AVCHD
    // bit gives an empty list.
    if (grp == kGrpRecOrder) {
        for (const MprIndexContent& c : x.contents) {
            if (c.typeCombi == kAvchd && (typeCombi & kAvchd) != 0) out.push_back(c.id);
        }
        return out;
    }
    // For other groups the folder is a date in YYYYMMDD form, the same value that dates() returns.
    for (const MprIndexContent* c : by_date(x)) {
        if ((c->typeCombi & typeCombi) != 0 && c->date == folder) out.push_back(c->id);
    }
    return out;
}

const MprIndexContent* find(const Index& x, uint32_t id) {
    for (const MprIndexContent& c : x.contents) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// Copies at most `max` entries beginning at `start` and returns how many were written. With 5
// entries, start 3 and max 10 it writes 2; a start past the end writes none. `out` must have room
// for what is written.
uint32_t window(const std::vector<uint32_t>& all, uint32_t start, uint32_t max, uint32_t* out) {
    uint32_t n = 0;
    for (size_t i = start; i < all.size() && n < max; ++i) out[n++] = all[i];
    return n;
}

// The seeded answer of query n (0: answer it).
uint32_t enter(Index& x, uint32_t n) {
    // Counted before the failure check, so mprindex_calls includes calls that were made to fail.
    ++x.calls;
    auto found = x.fail.find(n);
    if (found == x.fail.end()) return 0;
    // Read before the erase below, which invalidates `found`.
    uint32_t result = found->second;
    // With times 2, the first call lowers the count to 1 and the second to 0, which removes both
    // entries; both calls still return the failure, and the third is answered.
    if (auto left = x.fail_left.find(n); left != x.fail_left.end() && --left->second == 0) {
        x.fail.erase(found);
        x.fail_left.erase(left);
    }
    return result;
}

uint32_t q_date_count(uint32_t, uint32_t typeCombi, uint32_t, uint32_t start, uint32_t end, uint32_t* count) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    // As in the other queries, a seeded failure comes before the argument check, so it is returned
    // even when `count` is null.
    if (uint32_t r = enter(x, 1)) return r;
    if (count == nullptr) return kInvalidParam;
    *count = static_cast<uint32_t>(dates(x, typeCombi, start, end).size());
    return 0;
}
uint32_t q_date_ids(uint32_t, uint32_t typeCombi, uint32_t, uint32_t start, uint32_t end, uint32_t max,
                    uint32_t* count, uint32_t* out) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    if (uint32_t r = enter(x, 2)) return r;
    if (count == nullptr || out == nullptr) return kInvalidParam;
    *count = window(dates(x, typeCombi, start, end), 0, max, out);
    return 0;
}
uint32_t q_count(uint32_t, uint32_t grp, uint32_t folder, uint32_t typeCombi, uint32_t, uint32_t* count) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    if (uint32_t r = enter(x, 3)) return r;
    if (count == nullptr) return kInvalidParam;
    *count = static_cast<uint32_t>(ids(x, grp, folder, typeCombi).size());
    return 0;
}
uint32_t q_ids(uint32_t, uint32_t grp, uint32_t folder, uint32_t typeCombi, uint32_t, uint32_t start, uint32_t max,
               uint32_t* count, uint32_t* out) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    if (uint32_t r = enter(x, 4)) return r;
    if (count == nullptr || out == nullptr) return kInvalidParam;
    *count = window(ids(x, grp, folder, typeCombi), start, max, out);
    return 0;
}
uint32_t q_by_type(uint32_t, uint32_t typeCombi, uint32_t* count) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    if (uint32_t r = enter(x, 5)) return r;
    if (count == nullptr) return kInvalidParam;
    *count = 0;
    // A content counts once however many bits the mask has.
    for (const MprIndexContent& c : x.contents) *count += (c.typeCombi & typeCombi) != 0 ? 1 : 0;
    return 0;
}
uint32_t q_attributes(uint32_t, uint32_t maxCount, const uint32_t* list, DscContentAttrib* out) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    if (uint32_t r = enter(x, 6)) return r;
    // Just one content per call is taken; another count is refused before anything is written to
    // `out`.
    if (maxCount != 1 || list == nullptr || out == nullptr) return kInvalidParam;
    const MprIndexContent* c = find(x, list[0]);
    if (c == nullptr) return kNoEntry;
    // Fields not set below read as zero.
    std::memset(out, 0, sizeof *out);
    out->dcfNumberInfo.type = c->typeCombi;
    out->dcfNumberInfo.dcfNumber = c->dcfNumber;
    // 20240131 splits into 2024, then 202401 % 100 = 1, then 31.
    out->contentCreationTime.year = static_cast<UInt16>(c->date / 10000);
    out->contentCreationTime.month = static_cast<UInt8>(c->date / 100 % 100);
    out->contentCreationTime.day = static_cast<UInt8>(c->date % 100);
    out->contentCreationTime.hour = c->hour;
    out->contentCreationTime.minute = c->minute;
    out->contentCreationTime.second = c->second;
    return 0;
}
// An AVCHD content is named by its group and content numbers with a leading 1, any other by its
// index id with a leading 0. q_content_ids reverses this, so the two must change together.
uint32_t q_entries(uint32_t, uint32_t count, const uint32_t* list, MPR::EntryId* out) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    if (uint32_t r = enter(x, 7)) return r;
    if (count != 1 || list == nullptr || out == nullptr) return kInvalidParam;
    const MprIndexContent* c = find(x, list[0]);
    if (c == nullptr) return kNoEntry;
    *out = c->typeCombi == kAvchd ? MPR::EntryId{1, c->groupId, c->contentId} : MPR::EntryId{0, 0, c->id};
    return 0;
}

uint32_t q_content_ids(uint32_t, uint32_t count, const MPR::EntryId* list, uint32_t* out) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    if (uint32_t r = enter(x, 8)) return r;
    if (count != 1 || list == nullptr || out == nullptr) return kInvalidParam;
    // The third content, an AVCHD entry 2/7, is found by group 2 and content 7 and gives id 3; an
    // MP4 with id 4 is found by entry type 0 and content 4. The first match wins.
    for (const MprIndexContent& c : x.contents) {
        bool avchd = c.typeCombi == kAvchd;
        if ((avchd && list[0].groupId == c.groupId && list[0].contentId == c.contentId) ||
            (!avchd && list[0].entryType == 0 && list[0].contentId == c.id)) {
            *out = c.id;
            return 0;
        }
    }
    return kNoEntry;
}

// Filled by position, in the order of the query numbers 1 to 8 that the functions pass to enter.
// Its address also tells install and uninstall whether this index is the current one.
const MprsrvPlayListAvi kIndex = {q_date_count, q_date_ids,   q_count,   q_ids,
                                  q_by_type,    q_attributes, q_entries, q_content_ids};

// The caller holds the lock. Number 20007 splits into group 2 and content 7; MP4 numbers are split
// too, but the entry queries use the parts for AVCHD alone.
uint32_t add_locked(Index& x, uint32_t typeCombi, uint32_t date, uint8_t h, uint8_t m, uint8_t s, uint32_t number) {
    MprIndexContent c{};
    c.id = static_cast<uint32_t>(x.contents.size()) + 1;
    c.typeCombi = typeCombi;
    c.date = date;
    c.hour = h;
    c.minute = m;
    c.second = s;
    c.dcfNumber = number;
    c.groupId = number / 10000;
    c.contentId = number % 10000;
    x.contents.push_back(c);
    return c.id;
}

bool valid_date(unsigned y, unsigned mo, unsigned d) { return y >= 1980 && y <= 2099 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31; }

// One line "TYPE DATE [TIME] NUMBER": "" or why not.
std::string parse_line(const std::string& line, MprIndexContent* out) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // The word count decides whether a time is present; the number is the last word either way.
    if (words.size() != 3 && words.size() != 4) return "a content is TYPE DATE [TIME] NUMBER";
    const std::string& type = words[0];
    if (type == "avchd") out->typeCombi = 16;
    else if (type == "avcmp4") out->typeCombi = 8;
    else if (type == "mpeg4mp4") out->typeCombi = 4;
    else return "unknown type " + type;
    unsigned y = 0, mo = 0, d = 0;
    char tail = 0;
    // The final %c catches trailing text: "2024-01-05x" converts four items instead of three and
    // is refused.
    if (std::sscanf(words[1].c_str(), "%4u-%2u-%2u%c", &y, &mo, &d, &tail) != 3 || !valid_date(y, mo, d)) {
        return "bad date " + words[1];
    }
    out->date = y * 10000 + mo * 100 + d;
    unsigned h = 0, mi = 0, s = 0;
    // Without a time the content is stamped 00:00:00.
    if (words.size() == 4) {
        if (std::sscanf(words[2].c_str(), "%2u:%2u:%2u%c", &h, &mi, &s, &tail) != 3 || h > 23 || mi > 59 || s > 59) {
            return "bad time " + words[2];
        }
    }
    out->hour = static_cast<uint8_t>(h);
    out->minute = static_cast<uint8_t>(mi);
    out->second = static_cast<uint8_t>(s);
    const std::string& number = words.back();
    unsigned a = 0, b = 0;
    bool avchd = out->typeCombi == 16;
    const char* form = avchd ? "%u/%u%c" : "%u-%u%c";
    if (std::sscanf(number.c_str(), form, &a, &b, &tail) != 2) {
        return avchd ? "an AVCHD entry is GROUP/CONTENT" : "an MP4 file is FOLDER-FILE";
    }
    // Keeping b below 10000 lets add_locked split the number again without loss: 2/7 becomes 20007
    // and 101-0001 becomes 1010001.
    if (avchd ? (a > 4095 || b > 9999) : (a < 100 || a > 999 || b < 1 || b > 9999)) return "number out of range " + number;
    out->dcfNumber = a * 10000 + b;
    return "";
}

std::string verb_mpr(const std::vector<std::string>& args, bool run) {
    if (!args.empty() && (args[0] == "answer" || args[0] == "event")) return mprcore_verb(args, run);
    if (args.size() != 2 || args[0] != "contents") return "mpr takes: contents FILE|none, answer ..., event ...";
    // The dry pass stops at the word check; the file is neither looked up nor opened.
    if (!run) return "";
    if (args[1] == "none") {
        mprindex_uninstall();
        return "";
    }
    std::string name = args[1];
    // A name starting with "/" is used as given; others are looked up under /media/ through
    // sys::host_path.
    std::string path = !name.empty() && name[0] == '/' ? name : sys::host_path("/media/" + name, false);
    std::string why = mprindex_load(path);
    // A refused file leaves both the contents and the installed table as they were.
    if (why.empty()) mprindex_install();
    return why;
}

}  // namespace

void mprindex_clear() {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    x.contents.clear();
    // Seeded failures go along with the contents, so a test starting from a clear must seed its
    // own again.
    x.fail.clear();
    x.fail_left.clear();
    x.calls = 0;
}

uint32_t mprindex_add(uint32_t typeCombi, uint32_t date, uint32_t dcfNumber) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    return add_locked(x, typeCombi, date, 0, 0, 0, dcfNumber);
}

std::vector<MprIndexContent> mprindex_contents() {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    return x.contents;
}

void mprindex_remove(uint32_t id) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    // The remaining contents keep their ids and order; an unknown id changes nothing.
    x.contents.erase(std::remove_if(x.contents.begin(), x.contents.end(),
                                    [id](const MprIndexContent& c) { return c.id == id; }),
                     x.contents.end());
}

std::vector<uint32_t> mprindex_ids_by_date() {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    std::vector<uint32_t> out;
    for (const MprIndexContent* c : by_date(x)) out.push_back(c->id);
    return out;
}

void mprindex_fail(uint32_t query, uint32_t result, uint32_t times) {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    // An old countdown is dropped first, or it would end a new failure meant to last.
    x.fail_left.erase(query);
    if (result == 0) {
        x.fail.erase(query);
        return;
    }
    x.fail[query] = result;
    if (times != 0) x.fail_left[query] = times;
}

uint32_t mprindex_calls() {
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    return x.calls;
}

void mprindex_install() {
    Index& x = index();
    const MprsrvPlayListAvi* now = &mprsrv_PlayListAvi();
    // On a repeated install the current table is already kIndex; saving it would make uninstall
    // restore this index instead of the earlier one.
    if (now != &kIndex) x.before = now;
    mprsrv_SetPlayListAvi(&kIndex);
    // Cleared after the switch, so whatever is cached next comes from the new table.
    mprsrv_ClearCacheList();
}

void mprindex_uninstall() {
    Index& x = index();
    // If another table has been set since, it stays in place.
    if (&mprsrv_PlayListAvi() == &kIndex) mprsrv_SetPlayListAvi(x.before);
    x.before = nullptr;
    mprsrv_ClearCacheList();
}

std::string mprindex_load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    // The whole file is parsed into this list before the index is touched, so one bad line leaves
    // the old contents untouched.
    std::vector<MprIndexContent> read;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // file.
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        // "\r" is included so that empty lines of a file with CRLF endings are skipped.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        MprIndexContent c{};
        std::string why = parse_line(line, &c);
        if (!why.empty()) return path + ": line " + std::to_string(number) + ": " + why;
        read.push_back(c);
    }
    Index& x = index();
    std::lock_guard<sys::Mutex> hold(x.lock);
    x.contents.clear();
    // Ids are given here, from 1 in file order. Seeded failures and the call count carry over from
    // before the load.
    for (const MprIndexContent& c : read) add_locked(x, c.typeCombi, c.date, c.hour, c.minute, c.second, c.dcfNumber);
    return "";
}

void mprindex_register_verbs() {
    // The first callback carries the verb out; the second passes run = false and only checks the
    // words.
    sim::scenario_register_verb(
        "mpr", [](const std::vector<std::string>& args) { return verb_mpr(args, true); },
        [](const std::vector<std::string>& args) { return verb_mpr(args, false); });
}

}  // namespace mprscript
