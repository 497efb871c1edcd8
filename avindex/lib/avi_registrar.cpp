// The reconstructor's registrar: the categories and date folders of an index, its profile
// table, the contents and AVCHD clips the reconstructor registers, the file iterator of a
// family, and the deletion of entries with everything that hangs on them.
//
// The index's tree as the registrar keeps it: the root's one folder (the top folder) holds
// the category folders (selector "holds folders", told apart by their folder code); a
// movie or still category holds date folders of contents with their file records (list
// 17), the AVCHD category date folders of clips without file records (list 18), and the
// MPLS folder one content per play-list file, referencing its clips in play order. A
// content with several files lists its file entries as sub-contents.
#include <cstring>

#include "avindex/lib/avi_bytes.h"
#include "avindex/lib/avi_lib.h"

// Where a run of registrations stands in one category. AddContent carries on in this folder
// instead of searching the category again, and the Reset methods clear it so that the next content
// starts a new folder.
struct qmf_AviRcstFolderState {
    // 0 until the run's first date folder exists. While it is 0, AddContent takes
    // AddFirstDateFolder; after that it takes SelectDateFolder.
    uint32_t active;
    uint32_t folderCount;
    qmf_AviEntryId folder;
    // Counts what this run put into the folder. SelectDateFolder refuses a folder at 0, because
    // the folder's day is read from its first entry.
    uint32_t contentsInFolder;
};

// One registrar serves one index at a time. Attach fills the category ids and the profile cache
// from the index, and the registering methods keep them in step as they create folders and
// profiles. An id of 0 means that the index has no such folder or table yet.
struct qmf_AviRcstRegistrar {
    // Written into the index header by Commit, together with categoryFlags, after a registration
    // or a deletion that reaches its end.
    uint16_t ownerId;
    uint32_t categoryFlags;
    qmf_AviEntryId avchdCategory, movieCategory, stillCategory, mplsFolder;
    qmf_AviEntryId profileTable;
    // Number of profiles in the index's table, which may be more than profileCache holds.
    uint16_t profileCount;
    // Copies of the table's first profiles in their 96-byte form. It is used for searching only
    // while it holds as many profiles as profileCount says.
    qmf_AviArray* profileCache;
    // The content iterator; its indexes point one past what it yielded last.
    struct Iterator {
        uint8_t kind;
        // total is the number of files CountContents found, and done is the number yielded so far.
        // The walk ends when they meet, without looking at the index again.
        uint32_t total, done;
        // category is fixed for the walk, folder is the date folder being read, and folderIndex is
        // the next one to open.
        uint32_t category, folderCount, folderIndex, folder;
        uint32_t contentCount, contentIndex, content;
        uint32_t fileCount, fileIndex, file;  // file 0: the content has no file entries
    } iter;
    qmf_AviRcstFolderState movieFolderState, stillFolderState;
    // Not owned: Delete leaves it alone. Null means detached, and attached() then turns most calls
    // away.
    qmf_AviIndex* index;
};

namespace {

// The index keeps an AVCHD clip's and play list's duration in ticks of its header's clock
// (word 20: 90 kHz for a new index), as the editor reads and writes them; the registrar's
// callers count milliseconds. An index without a clock keeps them as given.
uint32_t ms_to_index(qmf_AviIndex* index, uint32_t milliseconds, uint32_t* ticks) {
    // At a clock of 90000 a millisecond is 90 ticks, so 1500 ms become 135000 ticks.
    uint32_t clock = 0;
    const uint32_t r = qmf_AviApi_GetIndexWord20(index, &clock);
    if (r != 0) return r;
    // The product needs 64 bits: at 90 kHz, 50000 ms already give 4500000000 before the division.
    // A result too large for the 32-bit field, from about 13 hours at that clock, is held at the
    // largest value instead of wrapping to a short duration.
    const uint64_t scaled = clock != 0 ? uint64_t{milliseconds} * clock / 1000 : milliseconds;
    *ticks = scaled > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
    return 0;
}

// The reverse of ms_to_index, rounding down: 135000 ticks at a clock of 90000 give 1500 ms, and 89
// ticks give 0. At that clock a value written by ms_to_index comes back unchanged unless it was
// held at the limit.
uint32_t index_to_ms(qmf_AviIndex* index, uint32_t ticks, uint32_t* milliseconds) {
    uint32_t clock = 0;
    const uint32_t r = qmf_AviApi_GetIndexWord20(index, &clock);
    if (r != 0) return r;
    *milliseconds = clock != 0 ? static_cast<uint32_t>(uint64_t{ticks} * 1000 / clock) : ticks;
    return 0;
}

// Profiles beyond this number are still registered in the index but not cached, and from then on
// searches read the index itself.
constexpr uint32_t kProfileCacheCapacity = 256;
constexpr uint32_t kDaySeconds = 86400;
// Initial child blocks of what the registrar creates, and the reserves it trims to.
constexpr uint32_t kFolderBlocks = 4;
constexpr uint32_t kCategoryBlocks = 512;
constexpr uint32_t kAvchdCategoryBlocks = 256;
constexpr uint32_t kMplsFolderBlocks = 256;
constexpr uint32_t kContentBlocks = 1;
constexpr uint32_t kMplsEntryBlocks = 4;
constexpr uint32_t kExtensionBlocks = 8;
constexpr uint32_t kRecordRegistryBlocks = 1;
constexpr uint16_t kNoZone = kQmfAviNoUserCode;
// Also the type given to AVCHD clips, which differ from movie contents by the list they sit in and
// their entry kind, not by this value.
constexpr uint32_t kMovieContentType = 3;
constexpr uint32_t kStillContentType = 2;
constexpr uint16_t kExt1Version = 257;
// The list number for moving clips between folders. It equals kClipKind, but that one is compared
// with an entry's kind.
constexpr uint8_t kClipList = 18;
// The leading bytes of a caller's user data that are not stored in the index.
constexpr uint32_t kUserDataSkipped = 4;
// The entry kinds of contents with file records (17) and of clips (18).
constexpr uint8_t kContentKind = 17;
constexpr uint8_t kClipKind = 18;

// Two different values both mean that an entry has no zone of its own, so a check for just one of
// them would take the other for an offset in minutes.
bool no_zone(int16_t zone) { return zone == kQmfAviZoneDefault || zone == kQmfAviZoneNone; }

// ---- profiles: 96 bytes, big-endian, as the record registry's records ---------------------------

void profile_to_record(const uint8_t* b, qmf_AviRegistryRecord* r) {
    // Words are converted from big-endian, while the two four-byte runs are copied as they stand.
    // The order must mirror record_to_profile exactly: FindOrAddProfile compares whole 96-byte
    // profiles, and a field out of place would make a stored profile look new.
    const uint8_t* p = b;
    for (uint32_t& w : r->head) w = avi_be32(p), p += 4;
    std::memcpy(r->bytesA, p, 4), p += 4;
    for (uint32_t& w : r->middle) w = avi_be32(p), p += 4;
    std::memcpy(r->bytesB, p, 4), p += 4;
    for (uint32_t& w : r->tail) w = avi_be32(p), p += 4;
}

void record_to_profile(const qmf_AviRegistryRecord& r, uint8_t* b) {
    uint8_t* p = b;
    for (uint32_t w : r.head) avi_put_be32(p, w), p += 4;
    std::memcpy(p, r.bytesA, 4), p += 4;
    for (uint32_t w : r.middle) avi_put_be32(p, w), p += 4;
    std::memcpy(p, r.bytesB, 4), p += 4;
    for (uint32_t w : r.tail) avi_put_be32(p, w), p += 4;
}

// Gives profile i, counted from 0, in the caller's byte form whichever source it comes from, so
// both can be compared with memcmp. The caller decides whether the cache is complete enough to be
// used.
uint32_t read_profile(qmf_AviRcstRegistrar* g, uint32_t i, bool cached, uint8_t* out) {
    if (cached) return qmf_AviArray_Get(g->profileCache, i, out);
    qmf_AviRegistryRecord r{};
    uint32_t rc = qmf_AviApi_GetRecordRegistryItemList(g->index, g->profileTable, i, 1, &r);
    if (rc == 0) record_to_profile(r, out);
    return rc;
}

// ---- small queries -----------------------------------------------------------------------------

uint32_t first_of(uint32_t (*count)(qmf_AviIndex*, qmf_AviEntryId, uint32_t*),
                  uint32_t (*list)(qmf_AviIndex*, qmf_AviEntryId, uint32_t, uint32_t, qmf_AviEntryId*),
                  qmf_AviIndex* index, qmf_AviEntryId entry, qmf_AviEntryId* out) {
    *out = 0;
    // An empty list is not an error: the result is 0 and so is the entry id, which callers test to
    // see whether anything was found.
    uint32_t n = 0;
    uint32_t r = count(index, entry, &n);
    if (r == 0 && n != 0) r = list(index, entry, 0, 1, out);
    return r;
}

// The entries a date folder of the family holds: clips for AVCHD, else contents.
uint32_t family_count(qmf_AviIndex* index, uint8_t family, qmf_AviEntryId folder, uint32_t* n) {
    // The calls named for stills read the clip list (18) and those named for movies read the
    // content list (17). Still pictures are contents too, so they take the movie calls along with
    // the movies.
    return family == kQmfAviRcstAvchd ? qmf_AviApi_GetStillContentCount(index, folder, n)
                                      : qmf_AviApi_GetMovieContentCount(index, folder, n);
}
uint32_t family_list(qmf_AviIndex* index, uint8_t family, qmf_AviEntryId folder, uint32_t first, uint32_t count,
                     qmf_AviEntryId* ids) {
    return family == kQmfAviRcstAvchd ? qmf_AviApi_GetStillContentList(index, folder, first, count, ids)
                                      : qmf_AviApi_GetMovieContentList(index, folder, first, count, ids);
}

uint32_t folder_at(qmf_AviIndex* index, qmf_AviEntryId category, uint32_t i, qmf_AviEntryId* folder) {
    return qmf_AviApi_GetChildFolderList(index, category, i, 1, folder);
}

// A zone that carries none of its own becomes the index's default, and that, when it too
// carries none, 0.
uint32_t effective_zone(qmf_AviIndex* index, int16_t zone, int16_t* out) {
    // A zone of 540 passes through unchanged. One that carries none becomes the default, say 60,
    // and turns into 0, thus UTC, when the default has none either. Callers can then compare two
    // zones as plain numbers.
    if (no_zone(zone)) {
        uint32_t r = qmf_AviApi_GetDefaultTimeZone(index, &zone);
        if (r != 0) return r;
        if (no_zone(zone)) zone = 0;
    }
    *out = zone;
    return 0;
}

// Zones are signed minutes. The offset is added modulo 2^32, so a negative one subtracts: zone
// -300 moves the time back by 18000 seconds.
uint32_t local_date(uint32_t seconds, int16_t zone, qmf_AviDateTime* date) {
    return qmf_avi_SecondsToDate(seconds + static_cast<uint32_t>(int32_t(zone) * 60), date);
}

// Compares calendar dates only, so both must already be local times; two UTC times could fall on
// one date and still be different days where they were recorded.
bool same_day(const qmf_AviDateTime& a, const qmf_AviDateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The clock's UTC seconds; one that cannot be read gives 0 for the new entries' and
// folders' times, and the header keeps the modification time it had.
struct Now {
    uint32_t seconds = 0;
    bool known = false;
};
// Each public operation reads the clock once and hands the value down, so the folders, the entries
// and the header it touches carry the same time.
Now now_seconds() {
    Now now;
    now.known = qmf_avi_GetUtcSeconds(&now.seconds) == 0;
    if (!now.known) now.seconds = 0;
    return now;
}

// The common guard of the public methods: a null registrar and a registrar without an index give
// different errors.
uint32_t attached(const qmf_AviRcstRegistrar* g) {
    if (g == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return g->index == nullptr ? QMF_AVI_ERR_NOT_USABLE : 0;
}

// The stored path has a fixed length and no terminator, so the caller's buffer needs
// kQmfAviRcstPathLength + 1 bytes.
uint32_t copy_path(const uint8_t* data21, char* path) {
    std::memcpy(path, data21, kQmfAviRcstPathLength);
    path[kQmfAviRcstPathLength] = '\0';
    return 0;
}

// The directory id that comes with the string is dropped, and path is left as it was when the read
// fails.
uint32_t content_path(qmf_AviIndex* index, qmf_AviEntryId entry, char* path) {
    uint8_t id = 0, data[kQmfAviRcstPathLength] = {};
    uint32_t r = qmf_AviApi_GetContentStringData(index, entry, &id, data);
    if (r == 0) copy_path(data, path);
    return r;
}

// The reserve passed here is the matching k...Blocks constant for that sort of entry, the same one
// it is created with.
uint32_t trim(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t reserve) {
    return qmf_AviApi_ShrinkEntry(index, entry, reserve);
}

// ---- folders -----------------------------------------------------------------------------------

uint32_t qmf_AviRcstRegistrar_GetTopFolder(qmf_AviRcstRegistrar* g, uint32_t now, qmf_AviEntryId* top) {
    qmf_AviEntryId root = 0;
    uint32_t r = qmf_AviApi_GetRootEntry(g->index, &root);
    if (r != 0) return r;
    if (root == 0) return QMF_AVI_ERR_MISSING;
    r = first_of(qmf_AviApi_GetChildFolderCount, qmf_AviApi_GetChildFolderList, g->index, root, top);
    if (r == 0 && *top == 0)
        r = qmf_AviApi_AppendFolderEntry(g->index, root, now, kQmfAviHoldsFolders, 0, kNoZone, kFolderBlocks, top);
    return r;
}

// Creates the category only when its id is still 0. The id is written through the pointer into the
// registrar's own field, so the next call returns at once. The kind is stored as the folder code,
// which is what FindCategory looks for when the index is attached again.
uint32_t ensure_category(qmf_AviRcstRegistrar* g, uint8_t kind, uint32_t now, qmf_AviEntryId* category) {
    if (*category != 0) return 0;
    qmf_AviEntryId top = 0;
    uint32_t r = qmf_AviRcstRegistrar_GetTopFolder(g, now, &top);
    const uint32_t blocks = kind == kQmfAviRcstAvchd ? kAvchdCategoryBlocks : kCategoryBlocks;
    // The MPLS folder holds its contents directly, without date folders in between, so it gets the
    // selector that a movie date folder has.
    const uint32_t selector = kind == kQmfAviRcstMplsFolder ? kQmfAviHoldsMovies : kQmfAviHoldsFolders;
    if (r == 0) {
        r = qmf_AviApi_AppendFolderEntry(g->index, top, now, selector, kind, kNoZone,
                                         kind == kQmfAviRcstMplsFolder ? kMplsFolderBlocks : blocks, category);
    }
    return r;
}

// ---- registering -------------------------------------------------------------------------------

uint32_t qmf_AviRcstRegistrar_Commit(qmf_AviRcstRegistrar* g, Now now) {
    uint32_t r = now.known ? qmf_AviApi_SetIndexModificationTime(g->index, now.seconds) : 0;
    if (r == 0) r = qmf_AviApi_SetModifierOwnerId(g->index, g->ownerId);
    if (r == 0) r = qmf_AviApi_SetIndexOptionHighBits(g->index, g->categoryFlags);
    if (r == 0) r = qmf_AviApi_SetIndexFlagLow(g->index, 0);
    return r;
}

// Opens a new folder at the end of the category even when it already has some, so a run does not
// add to folders left by an earlier one. The folder carries no zone; its day later follows from
// the first content put into it.
uint32_t qmf_AviRcstRegistrar_AddFirstDateFolder(qmf_AviRcstRegistrar* g, qmf_AviEntryId category, uint32_t now,
                                                 qmf_AviRcstFolderState* state) {
    uint32_t count = 0;
    qmf_AviEntryId folder = 0;
    uint32_t r = qmf_AviApi_GetChildFolderCount(g->index, category, &count);
    if (r == 0)
        r = qmf_AviApi_AppendFolderEntry(g->index, category, now, kQmfAviHoldsMovies, 0, kNoZone, kFolderBlocks,
                                         &folder);
    if (r == 0) *state = {1, count + 1, folder, 0};
    return r;
}

// Keeps the run's folder while the content has the same zone and local day, and otherwise appends
// a new one. Only the current folder is compared: contents of Monday, Tuesday and Monday again end
// up in three folders.
uint32_t qmf_AviRcstRegistrar_SelectDateFolder(qmf_AviRcstRegistrar* g, uint8_t family, qmf_AviEntryId category,
                                               int16_t zone, uint32_t recordTime, uint32_t now,
                                               qmf_AviRcstFolderState* state) {
    // GetFolderDay takes the day from the folder's first entry, so a folder the run has put
    // nothing into has no day to compare with.
    if (state->contentsInFolder == 0) return QMF_AVI_ERR_NOT_USABLE;
    int16_t folderZone = 0, contentZone = 0;
    uint32_t dayStart = 0, dayEnd = 0;
    uint32_t r = qmf_AviRcstRegistrar_GetFolderDay(g, family, state->folder, &folderZone, &dayStart, &dayEnd);
    if (r == 0) r = effective_zone(g->index, zone, &contentZone);
    qmf_AviDateTime content{}, folder{};
    if (r == 0) r = local_date(recordTime, contentZone, &content);
    // dayStart is the UTC time of the folder's local midnight, so it needs the folder's own zone
    // to turn back into the folder's date.
    if (r == 0) r = local_date(dayStart, folderZone, &folder);
    // Leaves on an error and on a match alike. On a match r is 0 and the state stays on the
    // current folder.
    if (r != 0 || (contentZone == folderZone && same_day(content, folder))) return r;
    qmf_AviEntryId added = 0;
    r = qmf_AviApi_AppendFolderEntry(g->index, category, now, kQmfAviHoldsMovies, 0, static_cast<uint16_t>(zone),
                                     kFolderBlocks, &added);
    if (r == 0) *state = {1, state->folderCount + 1, added, 0};
    return r;
}

// Hangs the optional data on an entry that already exists, a content or a clip: first the user
// data block, then up to three data records in one extension entry.
uint32_t write_extras(qmf_AviRcstRegistrar* g, qmf_AviEntryId content, uint32_t updateTime, uint32_t now,
                      const qmf_AviRcstExtras& x) {
    qmf_AviIndex* index = g->index;
    uint32_t r = 0;
    // The user data block is kept where the index has room for it; an index that keeps no
    // content data blocks (17) registers the content without it.
    if (x.userDataFlag != 0 && x.userDataLength > kUserDataSkipped - 1 && x.userData != nullptr) {
        // The length check above admits 4 or more, so the unsigned subtraction cannot wrap. A
        // length of 20 stores 16 bytes, taken from offset 4, and a length of 4 passes an empty
        // block.
        r = qmf_AviApi_SetContentDataBlock(index, content, 1, x.userDataLength - kUserDataSkipped,
                                           x.userData + kUserDataSkipped);
        if (r == QMF_AVI_ERR_STATE) r = 0;
    }
    qmf_AviEntryId ext = 0;
    // Creates the extension entry on first use and hands out the same one afterwards, so a content
    // with several records has one extension entry and a content without any has none.
    auto extension = [&]() {
        return ext != 0 ? 0u : qmf_AviApi_CreateExtensionEntry(index, content, now, kNoZone, kExtensionBlocks, &ext);
    };
    if (r == 0 && x.ext1Flag == 1 && x.ext1 != nullptr) {
        const qmf_AviRcstExt1& e = *x.ext1;
        r = extension();
        if (r == 0)
            r = qmf_AviApi_CreateExtData201(index, ext, kExt1Version, updateTime, e.bitmap, e.value, e.bytes);
        // The items are added to the data just created in the same extension entry, so this must
        // follow its creation.
        if (r == 0 && e.itemCount != 0) r = qmf_AviApi_AppendExtData201Records(index, ext, e.itemCount, e.items);
    }
    if (r == 0 && x.ext2Flag == 1 && x.ext2 != nullptr) {
        const qmf_AviRcstExt2& e = *x.ext2;
        r = extension();
        if (r == 0)
            r = qmf_AviApi_CreateExtData202(index, ext, updateTime, e.value, e.base, e.bitmap, e.bytes, e.values[0],
                                            e.values[1], e.values[2], e.values[3], &e.current);
    }
    if (r == 0 && x.ext3Flag == 1 && x.ext3 != nullptr) {
        const qmf_AviRcstExt3& e = *x.ext3;
        r = extension();
        if (r == 0)
            r = qmf_AviApi_CreateExtData204(index, ext, updateTime, e.value, &e.first, e.firstDigits, &e.second,
                                            e.secondDigits, e.tail);
    }
    return r;
}

// Carries the arguments of AddStill and AddMovie to their common path. The pointers are borrowed
// for the duration of the call, and fileRecord, profile and extras may be null.
struct ContentArgs {
    uint8_t family;
    int16_t zone;
    uint32_t recordTime, updateTime, duration;
    const uint8_t* profile;
    uint32_t sizeHi, sizeLow;
    const qmf_AviRcstFileRecord* fileRecord;
    const qmf_AviRcstExtras* extras;
};

// Registers one still or movie: category, date folder, profile and then the content entry, which
// needs the folder's id and the profile's number. The first error ends it, and steps already done
// are not undone.
uint32_t qmf_AviRcstRegistrar_AddContent(qmf_AviRcstRegistrar* g, const ContentArgs& a) {
    const bool movies = a.family == kQmfAviRcstMovies;
    // References into the registrar, so a category or folder created below is remembered for the
    // next content.
    qmf_AviEntryId& category = movies ? g->movieCategory : g->stillCategory;
    qmf_AviRcstFolderState& state = movies ? g->movieFolderState : g->stillFolderState;
    const Now clock = now_seconds();
    const uint32_t now = clock.seconds;
    // The category comes first: a run's first date folder goes into it.
    uint32_t r = ensure_category(g, a.family, now, &category);
    if (r == 0) {
        r = state.active == 0
                ? qmf_AviRcstRegistrar_AddFirstDateFolder(g, category, now, &state)
                : qmf_AviRcstRegistrar_SelectDateFolder(g, a.family, category, a.zone, a.recordTime, now, &state);
    }
    // Set with each content rather than when the category is created, so a category that was
    // already in the index gets its string as well.
    if (r == 0) r = qmf_AviApi_SetIndexString(g->index, a.family, movies ? "MP_ROOT" : "DCIM");
    uint16_t profile = 0;
    if (r == 0) r = qmf_AviRcstRegistrar_FindOrAddProfile(g, a.profile, &profile);
    qmf_AviMovieInfo info{};
    // Without a file record the entry is appended with no file information at all, not with an
    // empty record.
    if (a.fileRecord != nullptr) {
        info.word46 = a.fileRecord->fileCreTime;
        info.word50 = a.fileRecord->fileModTime;
        info.stringId = a.fileRecord->directoryKind;
        std::memcpy(info.stringData, a.fileRecord->path, kQmfAviRcstPathLength);
    }
    qmf_AviEntryId content = 0;
    if (r == 0)
        r = qmf_AviApi_AppendMovieContentEntry(g->index, state.folder, now, movies ? kMovieContentType : kStillContentType,
                                               a.recordTime, a.updateTime, a.sizeHi, a.sizeLow, a.duration, profile,
                                               a.fileRecord != nullptr ? &info : nullptr,
                                               static_cast<uint16_t>(a.zone), kContentBlocks, &content);
    if (r == 0 && a.extras != nullptr) r = write_extras(g, content, a.updateTime, now, *a.extras);
    if (r != 0) return r;
    // Counted only once the content and its extras are in place. From here on the folder has a
    // first entry, and SelectDateFolder can read its day.
    state.contentsInFolder += 1;
    return qmf_AviRcstRegistrar_Commit(g, clock);
}

// Whether a clip of that time and zone belongs to the AVCHD date folder.
uint32_t clip_fits(qmf_AviRcstRegistrar* g, qmf_AviEntryId folder, int16_t zone, uint32_t recordTime, bool* fits) {
    *fits = false;
    uint32_t n = 0;
    uint32_t r = qmf_AviApi_GetStillContentCount(g->index, folder, &n);
    // An empty folder has no day, so it fits no clip.
    if (r != 0 || n == 0) return r;
    int16_t folderZone = 0, clipZone = 0;
    uint32_t start = 0, end = 0;
    r = qmf_AviRcstRegistrar_GetFolderDay(g, kQmfAviRcstAvchd, folder, &folderZone, &start, &end);
    if (r == 0) r = effective_zone(g->index, zone, &clipZone);
    // The day is a half-open range: a clip recorded exactly at the next local midnight belongs to
    // the next folder. The zones must match too, because the same UTC time can be another date
    // elsewhere.
    if (r == 0) *fits = clipZone == folderZone && recordTime >= start && recordTime < end;
    return r;
}

// A place in the AVCHD tree: the index of the date folder within the category, its id, and the
// clip's position in it. neighbour_clip needs both indexes to step into the folders before and
// behind.
struct ClipPlace {
    uint32_t folderIndex;
    qmf_AviEntryId folder;
    uint32_t position;
};

// Makes a folder that holds clips at position at, so the folders from there on move back by one.
// The clip that asked for it becomes its first entry.
uint32_t new_clip_folder(qmf_AviRcstRegistrar* g, uint32_t at, uint16_t zone, uint32_t now, ClipPlace* place) {
    place->folderIndex = at;
    place->position = 0;
    return qmf_AviApi_InsertFolderEntry(g->index, g->avchdCategory, at, now, kQmfAviHoldsStills, 0, zone,
                                        kFolderBlocks, &place->folder);
}

// Where the clip at runningNumber goes among the AVCHD date folders, folders made or split
// as the day and zone ask.
uint32_t place_clip(qmf_AviRcstRegistrar* g, uint32_t runningNumber, int16_t zone, uint32_t recordTime, uint32_t now,
                    ClipPlace* place) {
    qmf_AviIndex* index = g->index;
    uint32_t folders = 0;
    uint32_t r = qmf_AviApi_GetChildFolderCount(index, g->avchdCategory, &folders);
    // The number of clips in the folders already passed. With folders of 3 and 4 clips and
    // runningNumber 5, the second folder is reached with before = 3, which gives position w = 1.
    uint32_t before = 0;
    for (uint32_t i = 0; r == 0 && i < folders; ++i) {
        qmf_AviEntryId folder = 0;
        uint32_t n = 0;
        bool fits = false;
        r = folder_at(index, g->avchdCategory, i, &folder);
        if (r == 0) r = qmf_AviApi_GetStillContentCount(index, folder, &n);
        if (r == 0) r = clip_fits(g, folder, zone, recordTime, &fits);
        if (r != 0) return r;
        // The clip would come first in this folder. If its day differs, a new folder goes in
        // front, at index i.
        if (runningNumber == before + 1) {
            if (fits) {
                *place = {i, folder, 0};
                return 0;
            }
            return new_clip_folder(g, i, static_cast<uint16_t>(zone), now, place);
        }
        // The position lies behind this folder's last clip. With 3 clips and runningNumber 4 a
        // fitting clip is appended here; one that does not fit is tried at the front of the next
        // folder, and after the last folder it falls through to the end.
        if (runningNumber - 1 >= before + n) {
            if (runningNumber == before + n + 1 && fits) {
                *place = {i, folder, n};
                return 0;
            }
            before += n;
            continue;
        }
        // From here the new clip falls strictly inside the folder, with at least one clip before
        // it and one behind.
        const uint32_t w = runningNumber - before - 1;
        if (fits) {
            *place = {i, folder, w};
            return 0;
        }
        // Split: the folder's clips from w on move, in order, to a folder behind it, and the
        // new clip opens a folder of its own between the two.
        uint32_t zoned = 0;
        uint16_t oldZone = kNoZone;
        ClipPlace tail{};
        // The clips moved out keep the zone code of the folder they came from, if it has one.
        r = qmf_AviApi_HasEntryUserCode(index, folder, &zoned);
        if (r == 0 && zoned) r = qmf_AviApi_GetEntryUserCode(index, folder, &oldZone);
        // The tail folder is made first at i + 1. The new clip's folder is then inserted at the
        // same index and pushes the tail to i + 2, which gives the order old, new, tail.
        if (r == 0) r = new_clip_folder(g, i + 1, oldZone, now, &tail);
        // The source position stays at w because each move closes the gap, while k counts up in
        // the tail. With n = 4 and w = 1, three clips move and keep their order.
        for (uint32_t k = 0; r == 0 && k < n - w; ++k)
            r = qmf_AviApi_MoveLinkListEntry(index, folder, kClipList, w, tail.folder, kClipList, k);
        if (r == 0) r = new_clip_folder(g, i + 1, static_cast<uint16_t>(zone), now, place);
        return r;
    }
    // Reached when the category has no folders yet or the position lies behind the last clip of a
    // last folder that does not fit; a new folder is opened at the end.
    if (r == 0) r = new_clip_folder(g, folders, kNoZone, now, place);
    return r;
}

// The clip next to the new one in play order: in its folder, else the nearest end of the
// neighbouring folder; 0 when there is none.
uint32_t neighbour_clip(qmf_AviRcstRegistrar* g, const ClipPlace& place, bool after, qmf_AviEntryId* out) {
    qmf_AviIndex* index = g->index;
    *out = 0;
    uint32_t n = 0;
    uint32_t r = qmf_AviApi_GetStillContentCount(index, place.folder, &n);
    if (r != 0) return r;
    if (!after && place.position > 0) return qmf_AviApi_GetStillContentList(index, place.folder, place.position - 1, 1, out);
    if (after && place.position + 1 < n) return qmf_AviApi_GetStillContentList(index, place.folder, place.position + 1, 1, out);
    uint32_t folders = 0;
    r = qmf_AviApi_GetChildFolderCount(index, g->avchdCategory, &folders);
    // At either end of the category there is no neighbouring folder; r is 0 then and out stays 0.
    if (r != 0 || (!after && place.folderIndex == 0) || (after && place.folderIndex + 1 >= folders)) return r;
    qmf_AviEntryId other = 0;
    uint32_t m = 0;
    r = folder_at(index, g->avchdCategory, after ? place.folderIndex + 1 : place.folderIndex - 1, &other);
    if (r == 0) r = qmf_AviApi_GetStillContentCount(index, other, &m);
    // Going back, the nearest clip is the last one of the folder before; going forward, it is the
    // first one of the folder behind. Folders beyond an empty neighbour are not searched.
    if (r == 0 && m != 0) r = qmf_AviApi_GetStillContentList(index, other, after ? 0 : m - 1, 1, out);
    return r;
}

// A clip inserted between two others takes the id after the one before it while the next
// one's leaves room, so the ids keep play order; the index's counter then goes back to the
// id it handed out, which stays unused.
uint32_t order_clip_id(qmf_AviRcstRegistrar* g, const ClipPlace& place, qmf_AviEntryId clip) {
    qmf_AviIndex* index = g->index;
    qmf_AviEntryId prev = 0, next = 0;
    uint32_t r = neighbour_clip(g, place, false, &prev);
    if (r == 0) r = neighbour_clip(g, place, true, &next);
    // With no clip behind it the new one is last in play order, and the id it was given on
    // insertion stays.
    if (r != 0 || next == 0) return r;
    uint32_t allocHi = 0, allocLo = 0;
    r = qmf_AviApi_GetContentSerial(index, clip, &allocHi, &allocLo);
    uint64_t id = 1;
    if (r == 0 && prev != 0) {
        uint32_t ph = 0, pl = 0, nh = 0, nl = 0;
        r = qmf_AviApi_GetContentSerial(index, prev, &ph, &pl);
        if (r == 0) r = qmf_AviApi_GetContentSerial(index, next, &nh, &nl);
        // Make64 takes the low word first, while the serial calls hand over the high word first.
        const uint64_t p = qmf_avi_Make64(pl, ph), q = qmf_avi_Make64(nl, nh);
        // With ids 10 before and 14 behind, the clip gets 11.
        id = q > p && q - p > 1 ? p + 1 : p;
    }
    const uint64_t allocated = qmf_avi_Make64(allocLo, allocHi);
    // When the id is already the wanted one, neither the clip nor the index's counter is written.
    if (r != 0 || id == allocated) return r;
    r = qmf_AviApi_SetContentSerial(index, clip, uint32_t(id >> 32), uint32_t(id));
    if (r == 0) r = qmf_AviApi_SetNextContentSerial(index, allocHi, allocLo);
    return r;
}

// ---- deleting ----------------------------------------------------------------------------------

using CountFn = uint32_t (*)(qmf_AviIndex*, qmf_AviEntryId, uint32_t*);
using ListFn = uint32_t (*)(qmf_AviIndex*, qmf_AviEntryId, uint32_t, uint32_t, qmf_AviEntryId*);

// Empties a list from its first element: the count is read again after each step, so the
// step must take the element out of the list.
template <typename Step>
uint32_t drain(qmf_AviIndex* index, qmf_AviEntryId entry, CountFn count, ListFn list, Step step) {
    for (;;) {
        uint32_t n = 0;
        qmf_AviEntryId first = 0;
        uint32_t r = count(index, entry, &n);
        if (r != 0 || n == 0) return r;
        r = list(index, entry, 0, 1, &first);
        if (r == 0) r = step(first);
        if (r != 0) return r;
    }
}

// Each element of a list, read whole first, for steps that take the entry out of the
// element's lists rather than the element out of the entry's.
template <typename Step>
uint32_t each(qmf_AviIndex* index, qmf_AviEntryId entry, CountFn count, ListFn list, Step step) {
    // The steps shorten the very list that is being read, so walking it by index would skip
    // elements. The ids are copied before the first step, and the array is freed even when a step
    // fails.
    uint32_t n = 0;
    uint32_t r = count(index, entry, &n);
    if (r != 0 || n == 0) return r;
    qmf_AviArray* ids = nullptr;
    r = qmf_AviArray_New(sizeof(qmf_AviEntryId), n, &ids);
    for (uint32_t i = 0; r == 0 && i < n; ++i) {
        qmf_AviEntryId id = 0;
        r = list(index, entry, i, 1, &id);
        if (r == 0) r = qmf_AviArray_Append(ids, &id);
    }
    for (uint32_t i = 0; r == 0 && i < n; ++i) {
        qmf_AviEntryId id = 0;
        r = qmf_AviArray_Get(ids, i, &id);
        if (r == 0) r = step(id);
    }
    if (ids != nullptr) qmf_AviArray_Delete(ids);
    return r;
}

uint32_t qmf_AviRcstRegistrar_DeleteExtensions(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return drain(index, entry, qmf_AviApi_GetExtensionEntryCount, qmf_AviApi_GetExtensionEntryList,
                 [&](qmf_AviEntryId ext) { return qmf_AviApi_DeleteExtensionEntry(index, ext); });
}

uint32_t qmf_AviRcstRegistrar_DeleteBookmarks(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return drain(index, entry, qmf_AviApi_GetBookmarkEntryCount, qmf_AviApi_GetBookmarkEntryList,
                 [&](qmf_AviEntryId mark) { return qmf_AviApi_DeleteBookmarkEntry(index, mark); });
}

// Drops the references that go out from entry, so entry is the referring side. References that
// point to it are removed by the two tree deletions, with the sides swapped.
uint32_t qmf_AviRcstRegistrar_RemoveReferences(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return drain(index, entry, qmf_AviApi_GetReferenceDstEntryCount, qmf_AviApi_GetReferenceDstEntryList,
                 [&](qmf_AviEntryId target) { return qmf_AviApi_RemoveReferenceEntry(index, entry, target); });
}

// Takes the entry out of the linked list of the entry it is linked to, if there is one. The drain
// in DeleteLinkedEntries depends on it to get past an entry it has deleted.
uint32_t qmf_AviRcstRegistrar_UnlinkLinkedEntry(qmf_AviIndex* index, qmf_AviEntryId entry) {
    qmf_AviEntryId linked = 0;
    uint32_t r = qmf_AviApi_GetLinkedContentParent(index, entry, &linked);
    if (r == 0 && linked != 0) r = qmf_AviApi_RemoveLinkedContentEntry(index, linked, entry);
    return r;
}

uint32_t qmf_AviRcstRegistrar_LeavePlayListFolders(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t now) {
    uint32_t n = 0;
    uint32_t r = qmf_AviApi_GetPlayListFolderEntryCount(index, entry, &n);
    // The play lists' bodies name the entry only while a play-list folder lists it.
    if (r == 0 && n != 0) r = qmf_AviApi_RemoveFromPlayListsChecked(index, entry, now);
    if (r != 0) return r;
    return each(index, entry, qmf_AviApi_GetPlayListFolderEntryCount, qmf_AviApi_GetPlayListFolderEntryList,
                [&](qmf_AviEntryId folder) {
                    uint32_t rc = qmf_AviApi_RemovePlayListItemEntry(index, folder, now, entry);
                    return rc != 0 ? rc : trim(index, folder, kFolderBlocks);
                });
}

// Takes the entry out of the groups that list it. Unlike LeaveSets, it does not go on to delete a
// group.
uint32_t qmf_AviRcstRegistrar_LeaveGroups(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t now) {
    return each(index, entry, qmf_AviApi_GetMemberFolderEntryCount, qmf_AviApi_GetMemberFolderEntryList,
                [&](qmf_AviEntryId group) {
                    uint32_t members = 0;
                    uint32_t rc = qmf_AviApi_RemoveFolderMemberEntry(index, group, now, entry);
                    return rc != 0 ? rc : qmf_AviApi_GetFolderMemberEntryCount(index, group, &members);
                });
}

uint32_t qmf_AviRcstRegistrar_LeaveSets(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t now) {
    return each(index, entry, qmf_AviApi_GetCollectionEntryCount, qmf_AviApi_GetCollectionEntryList,
                [&](qmf_AviEntryId set) {
                    uint32_t members = 0;
                    qmf_AviEntryId root = 0;
                    uint32_t rc = qmf_AviApi_RemoveCollectionMemberEntry(index, set, now, entry);
                    if (rc == 0) rc = qmf_AviApi_GetCollectionMemberEntryCount(index, set, &members);
                    // A set that still has members stays. One that lost its last member is
                    // deleted, its extension entries first.
                    if (rc != 0 || members != 0) return rc;
                    rc = qmf_AviApi_GetCollectionRegistry(index, &root);
                    if (rc == 0) rc = qmf_AviRcstRegistrar_DeleteExtensions(index, set);
                    if (rc == 0) rc = qmf_AviApi_DeleteCollectionEntry(index, set);
                    return rc;
                });
}

// Ends the memberships in which other entries list this one. It runs shortly before the entry is
// deleted, so that none of these lists is left naming an id that is gone.
uint32_t leave_everything(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t now) {
    uint32_t r = qmf_AviRcstRegistrar_LeavePlayListFolders(index, entry, now);
    if (r == 0) r = qmf_AviRcstRegistrar_LeaveGroups(index, entry, now);
    if (r == 0) r = qmf_AviRcstRegistrar_LeaveSets(index, entry, now);
    return r;
}

// The folder is not checked here: settle_folder has counted its entries before it calls this, and
// another caller must do the same.
uint32_t qmf_AviRcstRegistrar_DeleteFolderIfEmpty(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t now) {
    uint32_t r = qmf_AviRcstRegistrar_DeleteExtensions(index, folder);
    return r != 0 ? r : qmf_AviApi_DeleteFolderEntry(index, folder, now);
}

// Declared ahead because clips and contents delete each other: a clip can take its play list with
// it, and either can own linked entries of the other kind.
uint32_t qmf_AviRcstRegistrar_DeleteClipTree(qmf_AviRcstRegistrar* g, qmf_AviEntryId entry, uint32_t now);

// What an entry holds of its own: its extension and bookmark entries, its references.
uint32_t release_attachments(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t r = qmf_AviRcstRegistrar_DeleteExtensions(index, entry);
    if (r == 0) r = qmf_AviRcstRegistrar_DeleteBookmarks(index, entry);
    if (r == 0) r = qmf_AviRcstRegistrar_RemoveReferences(index, entry);
    return r;
}

// The linked entries the entry owns go with it; others only lose their link to it. An
// entry of another kind that it owns cannot be taken and ends the walk with 10.
uint32_t qmf_AviRcstRegistrar_DeleteContentTree(qmf_AviRcstRegistrar* g, uint8_t family, qmf_AviEntryId entry,
                                                uint32_t now);

// Each branch must take the linking entry out of entry's list, or drain would meet it again. The
// first branch does so directly, and the two tree deletions through UnlinkLinkedEntry.
uint32_t qmf_AviRcstRegistrar_DeleteLinkedEntries(qmf_AviRcstRegistrar* g, uint8_t family, qmf_AviEntryId entry,
                                                  uint32_t now) {
    qmf_AviIndex* index = g->index;
    return drain(index, entry, qmf_AviApi_GetLinkedContentEntryCount, qmf_AviApi_GetLinkedContentEntryList,
                 [&](qmf_AviEntryId linking) {
                     qmf_AviEntryId owner = 0;
                     uint8_t kind = 0;
                     uint32_t r = qmf_AviApi_GetParentEntry(index, linking, &owner);
                     if (r == 0) r = qmf_AviApi_GetEntryKind(index, linking, &kind);
                     if (r != 0) return r;
                     if (owner != entry) return qmf_AviApi_RemoveLinkedContentEntry(index, entry, linking);
                     if (kind == kContentKind) return qmf_AviRcstRegistrar_DeleteContentTree(g, family, linking, now);
                     if (kind == kClipKind) return qmf_AviRcstRegistrar_DeleteClipTree(g, linking, now);
                     return QMF_AVI_ERR_INTERNAL;
                 });
}

// Removes a content, or one file of a content, from the outside in: what hangs on it, the
// references and links to it, its files, its memberships and last the entry itself. Stills, movies
// and play-list files are all deleted this way.
uint32_t qmf_AviRcstRegistrar_DeleteContentTree(qmf_AviRcstRegistrar* g, uint8_t family, qmf_AviEntryId entry,
                                                uint32_t now) {
    qmf_AviIndex* index = g->index;
    uint32_t r = release_attachments(index, entry);
    if (r == 0)
        r = drain(index, entry, qmf_AviApi_GetReferenceSrcEntryCount, qmf_AviApi_GetReferenceSrcEntryList,
                  [&](qmf_AviEntryId source) { return qmf_AviApi_RemoveReferenceEntry(index, source, entry); });
    if (r == 0) r = qmf_AviRcstRegistrar_UnlinkLinkedEntry(index, entry);
    if (r == 0) r = qmf_AviRcstRegistrar_DeleteLinkedEntries(g, family, entry, now);
    qmf_AviEntryId content = 0;
    if (r == 0) r = qmf_AviApi_GetSubContentParent(index, entry, &content);
    // Also taken for each file when a whole content is deleted. Removing the file from the content
    // here is what lets the drain over the content's files come to an end.
    if (r == 0 && content != 0) {
        // A file of a content: the content keeps what is left of its duration and size.
        uint32_t cd = 0, ed = 0, ch = 0, cl = 0, eh = 0, el = 0, sh = 0, sl = 0;
        r = qmf_AviApi_GetContentWord32(index, content, &cd);
        if (r == 0) r = qmf_AviApi_GetContentWord32(index, entry, &ed);
        // A content of 5000 that loses a file of 2000 keeps 3000. If the file's value is the
        // larger one, the result is held at 0 instead of wrapping.
        if (r == 0) r = qmf_AviApi_SetContentWord32(index, content, cd > ed ? cd - ed : 0);
        // Despite the name, this pair carries the size: NextContentFile returns it as sizeHi and
        // sizeLow, while the duration is the 32-bit word above.
        if (r == 0) r = qmf_AviApi_GetContentDuration(index, content, &ch, &cl);
        if (r == 0) r = qmf_AviApi_GetContentDuration(index, entry, &eh, &el);
        if (r == 0) qmf_avi_Sub64(ch, cl, eh, el, &sh, &sl);
        if (r == 0) r = qmf_AviApi_SetContentDuration(index, content, sh, sl);
        if (r == 0) r = qmf_AviApi_RemoveSubContentEntry(index, content, entry);
    }
    if (r == 0)
        r = drain(index, entry, qmf_AviApi_GetSubContentEntryCount, qmf_AviApi_GetSubContentEntryList,
                  [&](qmf_AviEntryId file) { return qmf_AviRcstRegistrar_DeleteContentTree(g, family, file, now); });
    if (r == 0) r = leave_everything(index, entry, now);
    if (r == 0) r = qmf_AviApi_UnlinkContent(index, entry, 1);
    if (r == 0) r = qmf_AviApi_DeleteMovieContentEntry(index, entry, now);
    return r;
}

// Removes a clip together with its part in the play lists. The play lists are the sources of the
// references to it, and each is either trimmed or deleted with the clip. The clip's date folder is
// left to the caller, who settles it with settle_folder.
uint32_t qmf_AviRcstRegistrar_DeleteClipTree(qmf_AviRcstRegistrar* g, qmf_AviEntryId entry, uint32_t now) {
    qmf_AviIndex* index = g->index;
    uint32_t r = release_attachments(index, entry);
    if (r == 0)
        r = drain(index, entry, qmf_AviApi_GetReferenceSrcEntryCount, qmf_AviApi_GetReferenceSrcEntryList,
                  [&](qmf_AviEntryId source) {
                      uint32_t left = 0;
                      uint8_t kind = 0;
                      uint32_t rc = qmf_AviApi_RemoveReferenceEntry(index, source, entry);
                      if (rc == 0) rc = qmf_AviApi_GetEntryKind(index, source, &kind);
                      // Counted after the reference is gone. A play list of three clips has 2 left
                      // and stays, trimmed; a play list of one has 0 left and is deleted.
                      if (rc == 0) rc = qmf_AviApi_GetReferenceDstEntryCount(index, source, &left);
                      if (rc != 0) return rc;
                      if (kind == kContentKind && left == 0) {
                          // A play-list file that referenced only this clip goes with it.
                          rc = qmf_AviRcstRegistrar_DeleteContentTree(g, kQmfAviRcstMplsFolder, source, now);
                          return rc != 0 ? rc : trim(index, g->mplsFolder, kMplsFolderBlocks);
                      }
                      return trim(index, source, kMplsEntryBlocks);
                  });
    if (r == 0) r = qmf_AviRcstRegistrar_UnlinkLinkedEntry(index, entry);
    if (r == 0) r = qmf_AviRcstRegistrar_DeleteLinkedEntries(g, kQmfAviRcstAvchd, entry, now);
    if (r == 0) r = leave_everything(index, entry, now);
    if (r == 0) r = qmf_AviApi_DeleteStillContentEntry(index, entry, now);
    return r;
}

// After a content left its date folder: the folder is trimmed, or deleted when it is empty
// and the category trimmed.
uint32_t settle_folder(qmf_AviRcstRegistrar* g, uint8_t family, qmf_AviEntryId folder, qmf_AviEntryId category,
                       uint32_t categoryReserve, uint32_t now) {
    uint32_t n = 0;
    uint32_t r = family_count(g->index, family, folder, &n);
    if (r != 0) return r;
    if (n != 0) return trim(g->index, folder, kFolderBlocks);
    r = qmf_AviRcstRegistrar_DeleteFolderIfEmpty(g->index, folder, now);
    if (r == 0 && category != 0) r = trim(g->index, category, categoryReserve);
    return r;
}

}  // namespace

// ---- creation and attaching ----------------------------------------------------------------------

uint32_t qmf_AviRcstRegistrar_New(uint16_t ownerId, uint32_t categoryFlags, qmf_AviRcstRegistrar** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    // The fields not set below count on zeroed memory: a null index means detached, and zero
    // folder states mean that no run has begun.
    auto* g = static_cast<qmf_AviRcstRegistrar*>(qmf_avi_Calloc(sizeof(qmf_AviRcstRegistrar)));
    if (g == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    uint32_t r = qmf_AviArray_New(kQmfAviRcstProfileSize, kProfileCacheCapacity, &g->profileCache);
    if (r != 0) {
        qmf_avi_Free(g);
        return r;
    }
    g->ownerId = ownerId;
    g->categoryFlags = categoryFlags;
    *out = g;
    return 0;
}

// Frees the registrar even when the cache cannot be released, and then returns that error. The
// attached index is not closed.
uint32_t qmf_AviRcstRegistrar_Delete(qmf_AviRcstRegistrar* registrar) {
    if (registrar == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t r = qmf_AviArray_Delete(registrar->profileCache);
    qmf_avi_Free(registrar);
    return r;
}

// Searches the top folder's children for the first one whose folder code equals kind. A missing
// root, top folder or category is no error: the result is 0 and so is category.
uint32_t qmf_AviRcstRegistrar_FindCategory(qmf_AviRcstRegistrar* registrar, uint8_t kind, qmf_AviEntryId* category) {
    uint32_t r = attached(registrar);
    if (r != 0) return r;
    if (category == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *category = 0;
    qmf_AviIndex* index = registrar->index;
    qmf_AviEntryId root = 0, top = 0;
    r = qmf_AviApi_GetRootEntry(index, &root);
    if (r == 0 && root != 0) r = first_of(qmf_AviApi_GetChildFolderCount, qmf_AviApi_GetChildFolderList, index, root, &top);
    uint32_t n = 0;
    if (r == 0 && top != 0) r = qmf_AviApi_GetChildFolderCount(index, top, &n);
    for (uint32_t i = 0; r == 0 && i < n; ++i) {
        qmf_AviEntryId folder = 0;
        uint8_t code = 0;
        r = folder_at(index, top, i, &folder);
        if (r == 0) r = qmf_AviApi_GetFolderCode(index, folder, &code);
        if (r == 0 && code == kind) {
            *category = folder;
            break;
        }
    }
    return r;
}

// Binds the registrar to an index, or releases it when index is null. The folder states are not
// touched and still name folders of the previous index, so the Reset methods must be called before
// a run in another index.
uint32_t qmf_AviRcstRegistrar_Attach(qmf_AviRcstRegistrar* g, qmf_AviIndex* index) {
    if (g == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    // Set before the lookups below, because FindCategory goes through attached() and would turn a
    // registrar without an index away.
    g->index = index;
    g->profileCount = 0;
    g->avchdCategory = g->movieCategory = g->stillCategory = g->mplsFolder = g->profileTable = 0;
    uint32_t r = qmf_AviArray_Clear(g->profileCache);
    if (r != 0 || index == nullptr) return r;
    qmf_AviEntryId root = 0;
    r = qmf_AviApi_GetRootEntry(index, &root);
    if (r == 0 && root != 0) {
        r = qmf_AviRcstRegistrar_FindCategory(g, kQmfAviRcstAvchd, &g->avchdCategory);
        if (r == 0) r = qmf_AviRcstRegistrar_FindCategory(g, kQmfAviRcstMovies, &g->movieCategory);
        if (r == 0) r = qmf_AviRcstRegistrar_FindCategory(g, kQmfAviRcstStills, &g->stillCategory);
        if (r == 0) r = qmf_AviRcstRegistrar_FindCategory(g, kQmfAviRcstMplsFolder, &g->mplsFolder);
    }
    if (r == 0) r = qmf_AviApi_GetRecordRegistry(index, &g->profileTable);
    if (r != 0 || g->profileTable == 0) return r;
    r = qmf_AviApi_GetRecordRegistryItemCount(index, g->profileTable, &g->profileCount);
    // With 300 profiles in the table the first 256 are cached. The counts then differ, and
    // FindOrAddProfile searches the index instead.
    const uint32_t cached = g->profileCount < kProfileCacheCapacity ? g->profileCount : kProfileCacheCapacity;
    for (uint32_t i = 0; r == 0 && i < cached; ++i) {
        uint8_t profile[kQmfAviRcstProfileSize];
        // Read from the index, because the cache is only now being filled.
        r = read_profile(g, i, false, profile);
        if (r == 0) r = qmf_AviArray_Append(g->profileCache, profile);
    }
    return r;
}

// Returns the number under which contents refer to the profile, counted from 1. A null profile
// gets 0, which stands for no profile. Equal profiles share a number: one is added only after the
// whole table was searched without a match.
uint32_t qmf_AviRcstRegistrar_FindOrAddProfile(qmf_AviRcstRegistrar* g, const uint8_t* profile, uint16_t* number) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    if (number == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *number = 0;
    if (profile == nullptr) return 0;
    uint32_t cachedCount = 0;
    r = qmf_AviArray_GetCount(g->profileCache, &cachedCount);
    // A partly filled cache could miss a profile that is in the table and register it twice, so it
    // is used only when it covers the table.
    const bool cached = cachedCount == g->profileCount;
    for (uint32_t i = 0; r == 0 && i < g->profileCount; ++i) {
        uint8_t stored[kQmfAviRcstProfileSize];
        r = read_profile(g, i, cached, stored);
        if (r == 0 && std::memcmp(stored, profile, kQmfAviRcstProfileSize) == 0) {
            *number = static_cast<uint16_t>(i + 1);
            return 0;
        }
    }
    if (r != 0) return r;
    // An index without a profile table gets one with its first profile.
    if (g->profileTable == 0) r = qmf_AviApi_CreateRecordRegistry(g->index, kRecordRegistryBlocks, &g->profileTable);
    qmf_AviRegistryRecord record{};
    profile_to_record(profile, &record);
    if (r == 0) r = qmf_AviApi_AddRecordRegistryItem(g->index, g->profileTable, &record);
    if (r != 0) return r;
    g->profileCount += 1;
    // The 256th profile still goes into the cache. The 257th goes only to the index, the counts
    // then differ, and later searches read the table.
    if (cachedCount < kProfileCacheCapacity) r = qmf_AviArray_InsertAt(g->profileCache, g->profileCount - 1, profile);
    if (r == 0) *number = g->profileCount;
    return r;
}

// Gives a date folder's zone and the UTC bounds of its local day, both taken from the folder's
// first entry. The folder's own zone code is not consulted, and an empty folder gives
// QMF_AVI_ERR_NOT_USABLE.
uint32_t qmf_AviRcstRegistrar_GetFolderDay(qmf_AviRcstRegistrar* g, uint8_t family, qmf_AviEntryId folder,
                                           int16_t* zone, uint32_t* dayStart, uint32_t* dayEnd) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    if (zone == nullptr || dayStart == nullptr || dayEnd == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviIndex* index = g->index;
    uint32_t n = 0;
    qmf_AviEntryId first = 0;
    r = family_count(index, family, folder, &n);
    if (r == 0 && n == 0) r = QMF_AVI_ERR_NOT_USABLE;
    if (r == 0) r = family_list(index, family, folder, 0, 1, &first);
    uint32_t has = 0;
    uint16_t code = kNoZone;
    if (r == 0) r = qmf_AviApi_HasEntryUserCode(index, first, &has);
    if (r == 0 && has) r = qmf_AviApi_GetEntryUserCode(index, first, &code);
    int16_t z = 0;
    if (r == 0) r = effective_zone(index, static_cast<int16_t>(code), &z);
    uint32_t t = 0;
    if (r == 0) r = qmf_AviApi_GetContentCreationTime(index, first, &t);
    qmf_AviDateTime d{};
    if (r == 0) r = local_date(t, z, &d);
    if (r != 0) return r;
    // Cutting the local date back to midnight finds the start of the day in the entry's own zone.
    d.hour = d.minute = d.second = 0;
    int32_t flag = 0;
    uint32_t m = 0;
    if (qmf_avi_DateToSeconds(&d, &flag, &m) != 0) return QMF_AVI_ERR_INTERNAL;
    uint32_t start = m, end = m + kDaySeconds;
    if (flag == 1) start = end = 0xFFFFFFFFu;
    if (flag == -1) start = 0, end = kDaySeconds;
    // Turns local midnight back into UTC. With zone 540 the shift is 32400 seconds, so the day
    // starts 32400 seconds before the same midnight in UTC.
    const uint32_t shift = static_cast<uint32_t>(int32_t(z) * 60);
    *zone = z;
    *dayStart = start - shift;
    *dayEnd = end - shift;
    return 0;
}

// ---- the index side of a comparison --------------------------------------------------------------

uint32_t qmf_AviRcstRegistrar_CountContents(qmf_AviRcstRegistrar* g, uint8_t kind, uint32_t* total) {
    if (g == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (total == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Cleared before the checks that follow, and filled in only after the whole count succeeded.
    // After an error the iterator has a total of 0 and yields nothing.
    g->iter = {};
    g->iter.kind = kind;
    *total = 0;
    if (g->index == nullptr) return 0;
    if (kind != kQmfAviRcstMovies && kind != kQmfAviRcstStills) return QMF_AVI_ERR_BAD_ARGUMENT;
    const qmf_AviEntryId category = kind == kQmfAviRcstMovies ? g->movieCategory : g->stillCategory;
    if (category == 0) return 0;
    qmf_AviIndex* index = g->index;
    uint32_t folders = 0, sum = 0;
    uint32_t r = qmf_AviApi_GetChildFolderCount(index, category, &folders);
    for (uint32_t i = 0; r == 0 && i < folders; ++i) {
        qmf_AviEntryId folder = 0;
        uint32_t n = 0;
        r = folder_at(index, category, i, &folder);
        if (r == 0) r = qmf_AviApi_GetMovieContentCount(index, folder, &n);
        for (uint32_t j = 0; r == 0 && j < n; ++j) {
            qmf_AviEntryId content = 0;
            uint32_t files = 0;
            r = qmf_AviApi_GetMovieContentList(index, folder, j, 1, &content);
            if (r == 0) r = qmf_AviApi_GetSubContentEntryCount(index, content, &files);
            // A content without file entries is itself one file. Contents with 0, 2 and 3 file
            // entries count as 1 + 2 + 3 = 6.
            sum += files != 0 ? files : 1;
        }
    }
    if (r != 0) return r;
    g->iter.category = category;
    g->iter.folderCount = folders;
    g->iter.total = *total = sum;
    return 0;
}

// Yields the next file of the category last counted, as the file entry or, when a content has
// none, as the content itself. more is 0 with result 0 at the end of the walk. path needs room for
// the terminator.
uint32_t qmf_AviRcstRegistrar_NextContentFile(qmf_AviRcstRegistrar* g, uint32_t* more, qmf_AviEntryId* entry,
                                              char* path, uint32_t* fileTime, uint32_t* sizeHi, uint32_t* sizeLow,
                                              uint32_t* multiFile) {
    if (g == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (more == nullptr || entry == nullptr || path == nullptr || fileTime == nullptr || sizeHi == nullptr ||
        sizeLow == nullptr || multiFile == nullptr)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    *more = 0;
    qmf_AviRcstRegistrar::Iterator& it = g->iter;
    if (it.done >= it.total) return 0;
    qmf_AviIndex* index = g->index;
    uint32_t r = 0;
    // The current content has files left. With two files, the first call yields file 0 and sets
    // fileIndex to 1, the second yields file 1, and the third goes on to the next content.
    if (it.file != 0 && it.fileIndex < it.fileCount) {
        r = qmf_AviApi_GetSubContentEntryList(index, it.content, it.fileIndex, 1, &it.file);
        it.fileIndex += 1;
    } else {
        // A loop rather than a single step, because a date folder without contents must be passed
        // over.
        while (r == 0 && it.contentIndex >= it.contentCount) {
            if (it.folderIndex >= it.folderCount) {
                // The index holds fewer files than it counted: it changed under the walk.
                it = {};
                return QMF_AVI_ERR_INTERNAL;
            }
            r = folder_at(index, it.category, it.folderIndex, &it.folder);
            if (r == 0) r = qmf_AviApi_GetMovieContentCount(index, it.folder, &it.contentCount);
            it.folderIndex += 1;
            it.contentIndex = 0;
        }
        if (r == 0) r = qmf_AviApi_GetMovieContentList(index, it.folder, it.contentIndex, 1, &it.content);
        it.contentIndex += 1;
        it.file = 0;
        it.fileIndex = 0;
        if (r == 0) r = qmf_AviApi_GetSubContentEntryCount(index, it.content, &it.fileCount);
        if (r == 0 && it.fileCount != 0) {
            r = qmf_AviApi_GetSubContentEntryList(index, it.content, 0, 1, &it.file);
            it.fileIndex = 1;
        }
    }
    const qmf_AviEntryId yielded = it.file != 0 ? it.file : it.content;
    if (r == 0) r = content_path(index, yielded, path);
    // The field that AddContent fills with the file record's creation time.
    if (r == 0) r = qmf_AviApi_GetContentWord46(index, yielded, fileTime);
    if (r == 0) r = qmf_AviApi_GetContentDuration(index, yielded, sizeHi, sizeLow);
    if (r != 0) return r;
    *more = 1;
    *entry = yielded;
    *multiFile = it.file != 0 ? 1 : 0;
    it.done += 1;
    return 0;
}

// Without an index or an MPLS folder the count is 0 and no error, so a caller can loop over the
// play lists without asking first.
uint32_t qmf_AviRcstRegistrar_GetMplsEntryCount(qmf_AviRcstRegistrar* g, uint32_t* count) {
    if (g == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (count == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *count = 0;
    if (g->index == nullptr || g->mplsFolder == 0) return 0;
    return qmf_AviApi_GetMovieContentCount(g->index, g->mplsFolder, count);
}

// i is the play list's position in the MPLS folder, the same number that AddMplsClip takes as
// mplsNumber. Positions shift when a play list before it is inserted or deleted; the handle is
// what names the entry.
uint32_t qmf_AviRcstRegistrar_GetMplsEntry(qmf_AviRcstRegistrar* g, uint32_t i, qmf_AviEntryId* handle,
                                           qmf_AviRcstMplsInfo* info) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    if (handle == nullptr || info == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = qmf_AviApi_GetMovieContentList(g->index, g->mplsFolder, i, 1, handle);
    info->number = i;
    if (r == 0) r = qmf_AviApi_GetReferenceDstEntryCount(g->index, *handle, &info->clipCount);
    if (r == 0) r = qmf_AviApi_GetContentWord32(g->index, *handle, &info->duration);
    if (r == 0) r = index_to_ms(g->index, info->duration, &info->duration);
    return r;
}

// n is the clip's place in the play list's references, which are kept in play order, not its
// position in a date folder.
uint32_t qmf_AviRcstRegistrar_GetClipInfo(qmf_AviRcstRegistrar* g, qmf_AviEntryId mplsEntry, uint32_t n,
                                          uint32_t* duration, uint32_t* recordTime) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    if (duration == nullptr || recordTime == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId clip = 0;
    r = qmf_AviApi_GetReferenceDstEntryList(g->index, mplsEntry, n, 1, &clip);
    if (r == 0) r = qmf_AviApi_GetContentWord32(g->index, clip, duration);
    if (r == 0) r = index_to_ms(g->index, *duration, duration);
    if (r == 0) r = qmf_AviApi_GetContentCreationTime(g->index, clip, recordTime);
    return r;
}

uint32_t qmf_AviRcstRegistrar_GetReferencedEntry(qmf_AviRcstRegistrar* g, qmf_AviEntryId entry, uint32_t n,
                                                 qmf_AviEntryId* ref) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    if (ref == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return qmf_AviApi_GetReferenceDstEntryList(g->index, entry, n, 1, ref);
}

// Tells a file entry from a content: for an entry that is not a file of a content, both results
// are 0 and there is no error. DeleteMovie builds on this.
uint32_t qmf_AviRcstRegistrar_GetContentOfFile(qmf_AviRcstRegistrar* g, qmf_AviEntryId file, qmf_AviEntryId* content,
                                               uint32_t* fileCount) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    if (content == nullptr || fileCount == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *content = 0;
    *fileCount = 0;
    r = qmf_AviApi_GetSubContentParent(g->index, file, content);
    if (r == 0 && *content != 0) r = qmf_AviApi_GetSubContentEntryCount(g->index, *content, fileCount);
    return r;
}

// n counts the content's file entries from 0. For a content without any, the path is on the
// content itself, which this method does not read.
uint32_t qmf_AviRcstRegistrar_GetFilePath(qmf_AviRcstRegistrar* g, qmf_AviEntryId content, uint32_t n, char* path) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    if (path == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId file = 0;
    r = qmf_AviApi_GetSubContentEntryList(g->index, content, n, 1, &file);
    return r != 0 ? r : content_path(g->index, file, path);
}

// ---- registering ---------------------------------------------------------------------------------

uint32_t qmf_AviRcstRegistrar_ResetStillFolderState(qmf_AviRcstRegistrar* g) {
    if (g == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    g->stillFolderState = {};
    return 0;
}

uint32_t qmf_AviRcstRegistrar_ResetMovieFolderState(qmf_AviRcstRegistrar* g) {
    if (g == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    g->movieFolderState = {};
    return 0;
}

// Keeps no state to reset: place_clip finds a clip's folder from the index each time.
uint32_t qmf_AviRcstRegistrar_ResetAvchdFolderState(qmf_AviRcstRegistrar* g) {
    return g == nullptr ? QMF_AVI_ERR_NULL_OBJECT : 0;
}

uint32_t qmf_AviRcstRegistrar_AddStill(qmf_AviRcstRegistrar* g, const void* content, int16_t zone, uint32_t recordTime,
                                       uint32_t updateTime, const uint8_t* profile, uint32_t sizeHi, uint32_t sizeLow,
                                       const qmf_AviRcstFileRecord* fileRecord, const qmf_AviRcstExtras* extras) {
    uint32_t r = attached(g);
    // content is only tested for null and never read. Without it nothing is registered and the
    // result is 0.
    if (r != 0 || content == nullptr) return r;
    return qmf_AviRcstRegistrar_AddContent(
        g, {kQmfAviRcstStills, zone, recordTime, updateTime, 0, profile, sizeHi, sizeLow, fileRecord, extras});
}

uint32_t qmf_AviRcstRegistrar_AddMovie(qmf_AviRcstRegistrar* g, const void* content, int16_t zone, uint32_t recordTime,
                                       uint32_t updateTime, uint32_t duration, const uint8_t* profile, uint32_t sizeHi,
                                       uint32_t sizeLow, const qmf_AviRcstFileRecord* fileRecord,
                                       const qmf_AviRcstExtras* extras) {
    uint32_t r = attached(g);
    if (r != 0 || content == nullptr) return r;
    return qmf_AviRcstRegistrar_AddContent(
        g, {kQmfAviRcstMovies, zone, recordTime, updateTime, duration, profile, sizeHi, sizeLow, fileRecord, extras});
}

// Registers one clip of a play list. runningNumber gives its place among the AVCHD clips and
// clipIndex its place in the play list. newEntry asks for the play list itself to be created,
// which belongs to its first clip; later clips find it at mplsNumber and update its duration.
uint32_t qmf_AviRcstRegistrar_AddMplsClip(qmf_AviRcstRegistrar* g, uint32_t newEntry, uint32_t mplsNumber,
                                          uint32_t mplsDuration, uint32_t clipIndex, uint32_t runningNumber,
                                          const void* content, int16_t zone, uint32_t recordTime, uint32_t updateTime,
                                          uint32_t duration, const uint8_t* profile, const qmf_AviRcstExtras* extras) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    // Running numbers start at 1; place_clip subtracts 1 from it unsigned, so 0 would wrap to a
    // huge position.
    if (runningNumber == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviRcstExtras x = extras != nullptr ? *extras : qmf_AviRcstExtras{};
    // A clip without content is still registered, with zero times and duration and no profile or
    // user data, so that the play list keeps its number of clips and their order. The extension
    // data in extras is kept.
    if (content == nullptr) {
        zone = 0, profile = nullptr, recordTime = updateTime = duration = 0;
        x.userDataFlag = 0, x.userDataLength = 0, x.userData = nullptr;
    }
    qmf_AviIndex* index = g->index;
    // Both durations are converted before anything is created, so an index whose clock cannot be
    // read is left unchanged.
    if ((r = ms_to_index(index, mplsDuration, &mplsDuration)) != 0 || (r = ms_to_index(index, duration, &duration)) != 0)
        return r;
    const Now clock = now_seconds();
    const uint32_t now = clock.seconds;
    // The category first: its date folders are where the clip's place is found.
    r = ensure_category(g, kQmfAviRcstAvchd, now, &g->avchdCategory);
    ClipPlace place{};
    if (r == 0) r = place_clip(g, runningNumber, zone, recordTime, now, &place);
    qmf_AviEntryId mpls = 0;
    if (r == 0 && newEntry != 0) {
        r = ensure_category(g, kQmfAviRcstMplsFolder, now, &g->mplsFolder);
        qmf_AviMovieInfo none{};
        // A play list has no file path of its own in the index, and this directory id marks that.
        none.stringId = kQmfAviRcstNoDirectory;
        if (r == 0)
            r = qmf_AviApi_InsertMovieContentEntry(index, g->mplsFolder, mplsNumber, now, 0, 0, 0, 0, 0, mplsDuration, 0,
                                                   &none, kNoZone, kMplsEntryBlocks, &mpls);
        if (r == 0) r = qmf_AviApi_SetContentFlagBits6(index, mpls, 0);
    } else if (r == 0) {
        r = qmf_AviApi_GetMovieContentList(index, g->mplsFolder, mplsNumber, 1, &mpls);
        // An existing play list gets the duration passed with this clip. The value replaces the
        // old one and is not added to it.
        if (r == 0) r = qmf_AviApi_SetContentWord32(index, mpls, mplsDuration);
    }
    uint16_t number = 0;
    if (r == 0) r = qmf_AviRcstRegistrar_FindOrAddProfile(g, profile, &number);
    qmf_AviEntryId clip = 0;
    if (r == 0)
        r = qmf_AviApi_InsertStillContentEntry(index, place.folder, place.position, now, kMovieContentType, recordTime,
                                               updateTime, duration, number, static_cast<uint16_t>(zone),
                                               kContentBlocks, &clip);
    if (r == 0) r = qmf_AviApi_SetContentFlagBits6(index, clip, 0);
    // The reference needs both entries: the play list points to the clip at clipIndex, and the
    // list of these references is its play order.
    if (r == 0) r = qmf_AviApi_InsertReferenceEntry(index, mpls, clipIndex, clip);
    if (r == 0) r = order_clip_id(g, place, clip);
    if (r == 0) r = write_extras(g, clip, updateTime, now, x);
    return r != 0 ? r : qmf_AviRcstRegistrar_Commit(g, clock);
}

// ---- deleting ------------------------------------------------------------------------------------

uint32_t qmf_AviRcstRegistrar_DeleteStill(qmf_AviRcstRegistrar* g, qmf_AviEntryId file) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    const Now clock = now_seconds();
    const uint32_t now = clock.seconds;
    qmf_AviEntryId folder = 0;
    // Read before the deletion, since the entry can no longer be asked for its parent afterwards.
    r = qmf_AviApi_GetParentEntry(g->index, file, &folder);
    if (r == 0) r = qmf_AviRcstRegistrar_DeleteContentTree(g, kQmfAviRcstStills, file, now);
    if (r == 0) r = settle_folder(g, kQmfAviRcstStills, folder, g->stillCategory, kCategoryBlocks, now);
    return r != 0 ? r : qmf_AviRcstRegistrar_Commit(g, clock);
}

// Deletes one movie file. If its content has other files, only the file goes; if it is the last
// one, or the entry is a content without file entries, the whole content goes and its date folder
// is settled.
uint32_t qmf_AviRcstRegistrar_DeleteMovie(qmf_AviRcstRegistrar* g, qmf_AviEntryId file) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    qmf_AviIndex* index = g->index;
    const Now clock = now_seconds();
    const uint32_t now = clock.seconds;
    qmf_AviEntryId content = file;
    uint32_t files = 0;
    r = qmf_AviRcstRegistrar_GetContentOfFile(g, file, &content, &files);
    // With three files the content keeps two, with its duration and size reduced by
    // DeleteContentTree. With one file this branch is skipped, and deleting the content takes the
    // file along.
    if (r == 0 && content != 0 && files > 1) {
        r = qmf_AviRcstRegistrar_DeleteContentTree(g, kQmfAviRcstMovies, file, now);
        if (r == 0) r = qmf_AviApi_GetSubContentEntryCount(index, content, &files);
        // A content that keeps files stays; the index header is not stamped for it.
        if (r != 0 || files != 0) return r != 0 ? r : trim(index, content, kContentBlocks);
    }
    // GetContentOfFile gave 0, so the entry passed in is itself the content.
    if (content == 0) content = file;
    qmf_AviEntryId folder = 0;
    if (r == 0) r = qmf_AviApi_GetParentEntry(index, content, &folder);
    if (r == 0) r = qmf_AviRcstRegistrar_DeleteContentTree(g, kQmfAviRcstMovies, content, now);
    if (r == 0) r = settle_folder(g, kQmfAviRcstMovies, folder, g->movieCategory, kCategoryBlocks, now);
    return r != 0 ? r : qmf_AviRcstRegistrar_Commit(g, clock);
}

// Removes the clip at clipIndex of a play list, and with it the references other play lists hold
// to that clip. mplsDuration is what the play list lasts without it, in milliseconds.
uint32_t qmf_AviRcstRegistrar_DeleteMplsClip(qmf_AviRcstRegistrar* g, qmf_AviEntryId mplsEntry, uint32_t mplsDuration,
                                             uint32_t clipIndex) {
    uint32_t r = attached(g);
    if (r != 0) return r;
    qmf_AviIndex* index = g->index;
    const Now clock = now_seconds();
    const uint32_t now = clock.seconds;
    qmf_AviEntryId clip = 0, folder = 0;
    r = ms_to_index(index, mplsDuration, &mplsDuration);
    // Written before the clip goes: if this was the play list's only clip, DeleteClipTree deletes
    // the play list too, and mplsEntry then names nothing.
    if (r == 0) r = qmf_AviApi_SetContentWord32(index, mplsEntry, mplsDuration);
    if (r == 0) r = qmf_AviApi_GetReferenceDstEntryList(index, mplsEntry, clipIndex, 1, &clip);
    // The clip's date folder must be known before the clip is deleted, so that settle_folder can
    // trim it or remove it afterwards.
    if (r == 0) r = qmf_AviApi_GetParentEntry(index, clip, &folder);
    if (r == 0) r = qmf_AviRcstRegistrar_DeleteClipTree(g, clip, now);
    if (r == 0) r = settle_folder(g, kQmfAviRcstAvchd, folder, g->avchdCategory, kAvchdCategoryBlocks, now);
    return r != 0 ? r : qmf_AviRcstRegistrar_Commit(g, clock);
}
