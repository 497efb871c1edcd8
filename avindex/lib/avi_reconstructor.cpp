// The reconstructor object: its families and variants, its modes and the state gate every
// step passes, the steps of its own (the mode changes, the end of each phase, the repair
// counts and the size estimate), the comparison of the index's play-list entries with the
// records of the medium's AVCHD play-list files and the clip repair that follows it, and
// for stills under "DCIM" and MPEG-2 movies under "MP_ROOT" the comparison of the index with
// the medium's files and the repair that follows it.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "avindex/lib/avi_fs.h"
#include "avindex/lib/avi_lib.h"

namespace {

// Modes and state words.
constexpr uint32_t kModeNone = 0;
// The mode belongs to the object and the state to a part, and pass tests them separately. kIdle
// has the same value as kModeCheck, so a bare number does not tell which of the two words it came
// from.
constexpr uint32_t kModeCheck = 0x10000000u;
constexpr uint32_t kModeConsistency = 0x20000000u;
constexpr uint32_t kIdle = 0x10000000u;
constexpr uint32_t kListing = 0x10000001u;
constexpr uint32_t kListed = 0x10000002u;
constexpr uint32_t kReceiving = 0x10000003u;
constexpr uint32_t kCompared = 0x10000004u;
// The clip repair runs from here through collecting, collected and receiving to kRepairReady. The
// file families go from kFilesConsistency through kOrdering to that same state, and from there
// both kinds share the deletion and registration states.
constexpr uint32_t kAvchdConsistency = 0x20001000u;
constexpr uint32_t kAvchdCollecting = 0x20001001u;
constexpr uint32_t kAvchdCollected = 0x20001002u;
constexpr uint32_t kAvchdReceiving = 0x20001003u;
constexpr uint32_t kFilesConsistency = 0x20002000u;
constexpr uint32_t kOrdering = 0x20002001u;
constexpr uint32_t kRepairReady = 0x30001000u;
// Deletion can be opened again from kDeleted and registration from kRegistered, so the work can be
// cut into several cycles. No step leads from registering back to deleting, so deletions have to
// come before the first registration.
constexpr uint32_t kDeleting = 0x30001001u;
constexpr uint32_t kDeleted = 0x30001002u;
constexpr uint32_t kRegistering = 0x30001003u;
constexpr uint32_t kRegistered = 0x30001004u;

// GetType computes the type as the family's base plus the variant less one, so these values are
// part of the type numbering: movies with repair give 2 + 2 - 1 = 3.
constexpr uint32_t kVariantCheck = 1;
constexpr uint32_t kVariantRepair = 2;
constexpr uint32_t kMaxType = 5;

}  // namespace

// Every part of a family begins alike; the counts are what the family's comparison
// scheduled and what the repair has done of it.
struct qmf_AviRcstCounters {
    // Working numbers that follow the status changes of files in the hash table. mediumOnly,
    // together with completeCount, is what the limit on new files is tested against. The repair's
    // totals come from the lengths of the lists, not from here.
    uint32_t dropped, matched, indexOnly, mediumOnly;
};

struct qmf_AviRcstPart {
    uint32_t variant;  // 0 unused, 1 check only, 2 check and repair
    uint32_t state;
    // Nonzero once SetTimeZone has run; from then on zone replaces the zone passed to a
    // registration call. Neither reset touches the two fields, so a zone set before the check
    // still holds during the repair.
    uint32_t zoneOverride;
    int16_t zone;
    // The file families' comparison: index files and medium files meet in the hash table,
    // keyed by folder and file numbers.
    uint32_t indexTotal, indexListed, scanned, scanFinished;
    // Both searches stay open between ScanMedium calls, which is how the walk resumes. Which of
    // the two is null tells walk_step what to do next.
    qmf_AviFs_FindHandle dirHandle, fileHandle;
    char folderName[kQmfAviFsNameSize];
    qmf_AviFs_FileInfo findInfo;
    qmf_AviHashTable* hash;
    qmf_AviRcstCounters counters;
    // Counts contents, not files: a content of three files adds one, at the match of its last
    // outstanding file.
    uint32_t completeCount;
    qmf_AviArray* deletionList;  // entry handles
    qmf_AviArray* newList;       // keys of medium files to register
    qmf_AviArray* orderList;     // {orderKey, newIndex}, by orderKey
    // Total less done is what a cycle still has to do. The unit is a clip for AVCHD and an entry
    // handle for the file families. For AVCHD the totals are set twice, first by EndMplsFiles and
    // again by EndFileClips once the clips have been matched.
    uint32_t deletionTotal, deletionsDone;
    uint32_t newTotal, newExamined;
    uint32_t registrationTotal, registrationsDone;
    // The AVCHD family's comparison: the caller's play-list file records arrive through the
    // transfer area; their durations and clip counts are kept by ordinal.
    uint32_t* transfer;       // kMplsBatch records {ordinal, clip count, duration}
    // Points into the block that transfer owns, as fileClipCount does, so it must not be freed by
    // itself.
    uint32_t* fileDuration;   // kMplsBatch
    uint32_t* fileClipCount;  // kMplsBatch
    // Play lists keyed by {clip count, duration}. The index side brings its entry handle and the
    // file side its ordinal.
    qmf_AviKeyMatchList* compareList;
    // Holds the clips of differing play lists. The owner of an index clip is {0, clip position,
    // entry}, that of a file clip {ordinal, clip position, running number}, so the third word has
    // a different meaning on each side.
    qmf_AviGroupMatchList* clipList;  // repair only
    // recordCursor is a position in compareList and clipCursor a clip within that play list.
    // Collecting index clips and receiving file clips use the same pair, so the Begin step of both
    // phases sets them back to zero.
    uint32_t recordCursor, clipCursor, runningNumber;
    uint32_t fileTotal, fileReceived;
    uint32_t indexDiff, fileDiff;
};

// One object serves one family, chosen by kind; the other two parts stay without lists. The mode
// goes from none to check to consistency and no step takes it back, so an object does one check
// and at most one repair. It owns the root path, the registrar and the lists of its parts.
struct qmf_AviRcst {
    char* rootPath;
    char separator[2];
    uint32_t mode;
    uint8_t kind;
    qmf_AviRcstPart avchd, movie, still;
    qmf_AviRcstRegistrar* registrar;
};

namespace {

// An unknown kind gives null, which GetType and GetState turn into an internal error.
qmf_AviRcstPart* part_of(qmf_AviRcst* r, uint32_t kind) {
    switch (kind) {
    case kQmfAviRcstAvchd: return &r->avchd;
    case kQmfAviRcstMovies: return &r->movie;
    case kQmfAviRcstStills: return &r->still;
    default: return nullptr;
    }
}

// What a step needs: its modes and types as bit sets, its states (0 ends the list), and
// whether it names a family.
struct Gate {
    uint32_t modes;
    uint32_t types;
    // Slots left out of the initializer are zero and match nothing: {kRepairReady, kDeleted}
    // allows exactly those two. An empty list lets a step through in whatever state the part is,
    // as SetTimeZone needs.
    uint32_t states[3];
    bool kind;
};
// Gives the modes the bits 1, 2 and 4 so that a gate can allow several. An unknown mode word also
// falls to 4, which is why pass compares the word itself as well.
constexpr uint32_t mode_bit(uint32_t mode) { return mode == kModeNone ? 1u : mode == kModeCheck ? 2u : 4u; }
constexpr uint32_t kCheckModes = mode_bit(kModeCheck);
constexpr uint32_t kRepairModes = mode_bit(kModeConsistency);
constexpr uint32_t kResultModes = kCheckModes | kRepairModes;
// Bit n stands for type n: 0x03 is types 0 and 1, 0x3C is types 2 to 5. The repair types below are
// the odd numbers.
constexpr uint32_t kAllTypes = 0x3F, kAvchdTypes = 0x03, kFileTypes = 0x3C;
constexpr uint32_t kRepairTypes = 1u << 1 | 1u << 3 | 1u << 5, kFileRepairTypes = 1u << 3 | 1u << 5;

// The tests run in a fixed order: object, mode, type, state, then kind. A call that is wrong in
// several ways reports the first, so a wrong kind in a wrong state gives the state error. The part
// is handed out only when the whole gate has passed, and nothing is changed here.
uint32_t pass(qmf_AviRcst* r, const Gate& g, uint32_t kind = 0, qmf_AviRcstPart** part = nullptr) {
    if (r == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if ((g.modes & mode_bit(r->mode)) == 0 || (r->mode != kModeNone && r->mode != kModeCheck &&
                                                r->mode != kModeConsistency))
        return QMF_AVI_ERR_STATE;
    uint32_t type = 0, state = 0;
    uint32_t rc = qmf_AviRcst_GetType(r, &type);
    if (rc != 0) return rc;
    if ((g.types & (1u << type)) == 0) return QMF_AVI_ERR_STATE;
    rc = qmf_AviRcst_GetState(r, &state);
    if (rc != 0) return rc;
    bool allowed = g.states[0] == 0;
    for (uint32_t s : g.states) allowed = allowed || (s != 0 && s == state);
    if (!allowed) return QMF_AVI_ERR_STATE;
    if (g.kind && kind != r->kind) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (part != nullptr) *part = part_of(r, r->kind);
    return 0;
}

// Serves the End steps that have nothing to compute. A refused call leaves the state as it was.
uint32_t change_state(qmf_AviRcst* r, const Gate& g, uint32_t after) {
    qmf_AviRcstPart* part = nullptr;
    uint32_t rc = pass(r, g, 0, &part);
    if (rc == 0) part->state = after;
    return rc;
}

// Bounds the number of play-list files in a check and also their ordinals, because the arrays of
// durations and clip counts have this many elements and are indexed with values tested against it.
constexpr uint32_t kMplsBatch = 1000;
constexpr uint32_t kClipRecords = 8000;

// The AVCHD part back at its start; the counts of its last comparison stay.
void qmf_AviRcst_ResetAvchdPart(qmf_AviRcstPart* p) {
    p->state = kIdle;
    // The list can be null here: TransitToCheckMode resets the AVCHD part of a movie or still
    // object too, and those have none.
    if (p->compareList != nullptr) qmf_AviKeyMatchList_Clear(p->compareList);
    p->recordCursor = p->clipCursor = 0;
    p->indexTotal = p->indexListed = p->fileTotal = p->fileReceived = 0;
    // Running numbers start at 1, so that a 0 from GetNextFileClip can mean that there is no clip
    // to describe.
    p->runningNumber = 1;
}

// One release of transfer covers the three arrays cut from it, so the other two pointers are just
// cleared.
void free_avchd_part(qmf_AviRcstPart* p) {
    if (p->compareList != nullptr) qmf_AviKeyMatchList_Delete(p->compareList);
    if (p->clipList != nullptr) qmf_AviGroupMatchList_Delete(p->clipList);
    if (p->transfer != nullptr) qmf_avi_Free(p->transfer);
    p->compareList = nullptr;
    p->clipList = nullptr;
    p->transfer = p->fileDuration = p->fileClipCount = nullptr;
}

// The part back at its start; its zone stays.
void qmf_AviRcst_ResetPart(qmf_AviRcstPart* p) {
    // An interrupted walk leaves its searches open. They have to be closed before the handles are
    // cleared, as nothing else remembers them.
    if (p->fileHandle != nullptr) qmf_AviFs_FindClose(p->fileHandle);
    if (p->dirHandle != nullptr) qmf_AviFs_FindClose(p->dirHandle);
    p->fileHandle = p->dirHandle = nullptr;
    if (p->hash != nullptr) qmf_AviHashTable_Clear(p->hash);
    // The hash table and lists are emptied, not released, and may be null, since a part whose
    // family is not in use has none.
    for (qmf_AviArray* list : {p->deletionList, p->newList, p->orderList})
        if (list != nullptr) qmf_AviArray_Clear(list);
    p->state = kIdle;
    p->indexTotal = p->indexListed = p->scanned = p->scanFinished = 0;
    p->counters = {};
    p->completeCount = 0;
    p->deletionTotal = p->deletionsDone = 0;
    p->newTotal = p->newExamined = 0;
    p->registrationTotal = p->registrationsDone = 0;
}

// The reset comes first because it closes the searches as well as emptying the lists.
void qmf_AviRcst_FreePart(qmf_AviRcstPart* p) {
    qmf_AviRcst_ResetPart(p);
    if (p->hash != nullptr) qmf_AviHashTable_Delete(p->hash);
    for (qmf_AviArray* list : {p->deletionList, p->newList, p->orderList})
        if (list != nullptr) qmf_AviArray_Delete(list);
    p->hash = nullptr;
    p->deletionList = p->newList = p->orderList = nullptr;
}

// ---- the file families: keys, names and paths ----------------------------------------------------

constexpr uint32_t kBuckets = 100;
// A still key uses 13 of its 16 bytes. The table takes all 16 as the key, so the last three must
// be equal on both sides; make_key leaves them zero.
constexpr uint32_t kStillKeySize = 16, kMovieKeySize = 4;
// newList and orderList take this many items. The tests against kNewFileLimit let complete
// contents and new files together reach 9999, which stays within it.
constexpr uint32_t kListCapacity = 10000;
constexpr uint32_t kMovieDeletionCapacity = 10030;
constexpr uint32_t kStillNodes = 20000, kMovieNodes = 20030;
// New files stop where the index would hold more contents than its lists can take.
constexpr uint32_t kNewFileLimit = 9998;
// kDropped marks a file that is already dealt with but must stay in the table while EndMediumScan
// iterates. Neither of its two passes acts on that status, so such a file is not put on a list
// again.
constexpr uint8_t kDropped = 0, kMatched = 1, kIndexOnly = 2, kMediumOnly = 3;
// A relative path is 8 characters of folder, one separator and 12 of file, so the file name starts
// at offset 9.
constexpr uint32_t kFolderNameLength = 8, kFileNameLength = 12;

// What the table knows of a file. Time and size come from the index for kIndexOnly and kMatched,
// and for a file listed as new they describe the medium's file; entry is 0 for the latter, since
// it has no place in the index yet.
struct FileValue {
    uint8_t status;
    uint8_t multiFile;
    uint8_t unused[2];
    uint32_t fileCreTime;
    uint32_t fileSizeLow;
    qmf_AviEntryId entry;
};
static_assert(sizeof(FileValue) == 16, "a hash value is 16 bytes");

// Stills: folder number in bytes 0-1, folder letters in 2-6, file prefix in 7-10, file number in
// 11-12. Movies: folder number in bytes 0-1, file number in 2-3, the rest unused. Numbers are
// stored high byte first.
struct Key {
    uint8_t b[kStillKeySize];
};
struct OrderItem {
    uint32_t orderKey, newIndex;
};

bool stills(const qmf_AviRcst* r) { return r->kind == kQmfAviRcstStills; }

// The characters must be digits, as they are not tested here. Names from the walk have passed
// folder_ok and file_ok before they get this far.
uint32_t number(const char* digits, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + uint32_t(digits[i] - '0');
    return v;
}

// The movie 101PNV01, M2U00023.MPG gives the bytes 0, 101, 0, 23. For the still folder 300ABCDE
// and file DSC01234.JPG, 300 becomes 1, 44 and 1234 becomes 4, 210, with "ABCDE" and "DSC0"
// between them. The index side and the medium side both come through here, and only so do their
// keys meet.
Key make_key(const qmf_AviRcst* r, const char* folder, const char* file) {
    Key k{};
    const uint32_t f = number(folder, 3), n = number(file + 4, 4);
    k.b[0] = uint8_t(f >> 8), k.b[1] = uint8_t(f);
    if (stills(r)) {
        std::memcpy(k.b + 2, folder + 3, 5);
        std::memcpy(k.b + 7, file, 4);
        k.b[11] = uint8_t(n >> 8), k.b[12] = uint8_t(n);
    } else {
        k.b[2] = uint8_t(n >> 8), k.b[3] = uint8_t(n);
    }
    return k;
}

// The same folder and file number: files that differ only in their prefix.
bool same_number(const qmf_AviRcst* r, const Key& a, const Key& b) {
    // A movie key holds nothing but the two numbers, so the same number means the same key. For
    // stills the first 7 bytes cover folder number and letters, and bytes 7-10, the file prefix,
    // are left out on purpose.
    if (!stills(r)) return std::memcmp(a.b, b.b, kMovieKeySize) == 0;
    return std::memcmp(a.b, b.b, 7) == 0 && a.b[11] == b.b[11] && a.b[12] == b.b[12];
}

// The folder and file names of a key, NUL-terminated (9 and 13 bytes).
void make_names(const qmf_AviRcst* r, const Key& k, char* folder, char* file) {
    // The inverse of make_key. The remainders keep the numbers to three and four digits, as 16
    // bits could hold 65535 and a fifth digit would push the name out of its buffer. The precision
    // in the still formats is needed because the letters in the key carry no terminator.
    const unsigned f = unsigned(k.b[0]) << 8 | k.b[1];
    if (stills(r)) {
        const unsigned n = unsigned(k.b[11]) << 8 | k.b[12];
        std::snprintf(folder, kFolderNameLength + 1, "%03u%.5s", f % 1000, reinterpret_cast<const char*>(k.b + 2));
        std::snprintf(file, kFileNameLength + 1, "%.4s%04u.JPG", reinterpret_cast<const char*>(k.b + 7), n % 10000);
    } else {
        const unsigned n = unsigned(k.b[2]) << 8 | k.b[3];
        std::snprintf(folder, kFolderNameLength + 1, "%03uPNV01", f % 1000);
        std::snprintf(file, kFileNameLength + 1, "M2U0%04u.MPG", n % 10000);
    }
}

// rootPath, "DCIM" or "MP_ROOT", the separator and what follows; 12 when it does not fit.
uint32_t make_path(const qmf_AviRcst* r, const char* tail, char* out, uint32_t length) {
    // Nothing is put between rootPath and the folder name, so the root must bring its own trailing
    // separator. snprintf returns the length it wanted to write, hence a result equal to length
    // already means the text was cut.
    const int n = std::snprintf(out, length, "%s%s%s%s", r->rootPath, stills(r) ? "DCIM" : "MP_ROOT", r->separator,
                                tail);
    return n < 0 || uint32_t(n) >= length ? QMF_AVI_ERR_RANGE : 0;
}

uint32_t file_path(const qmf_AviRcst* r, const Key& k, char* out, uint32_t length) {
    // The tail needs 8 + 1 + 12 characters and a terminator, 22 bytes, and has 24.
    char folder[kFolderNameLength + 1], file[kFileNameLength + 1], tail[kFolderNameLength + kFileNameLength + 4];
    make_names(r, k, folder, file);
    std::snprintf(tail, sizeof tail, "%s%s%s", folder, r->separator, file);
    return make_path(r, tail, out, length);
}

bool folder_ok(const qmf_AviRcst* r, const char* name) {
    return (stills(r) ? qmf_AviRcst_IsDcfFolderName(name) : qmf_AviRcst_IsMpegFolderName(name)) != 0;
}
bool file_ok(const qmf_AviRcst* r, const char* name) {
    return (stills(r) ? qmf_AviRcst_IsDcfFileName(name) : qmf_AviRcst_IsMpegFileName(name)) != 0;
}

uint32_t get(qmf_AviRcstPart* p, const Key& k, bool* found, FileValue* v) {
    uint32_t f = 0;
    uint32_t rc = qmf_AviHashTable_Get(p->hash, k.b, &f, v);
    *found = f != 0;
    return rc;
}
uint32_t put(qmf_AviRcstPart* p, const Key& k, const FileValue& v) { return qmf_AviHashTable_Put(p->hash, k.b, &v); }

uint32_t append_deletion(qmf_AviRcstPart* p, qmf_AviEntryId entry) { return qmf_AviArray_Append(p->deletionList, &entry); }

// ---- the file families: the comparison ---------------------------------------------------------

// Every file of the content holding entry matched on the medium; a content without
// files counts as complete.
uint32_t qmf_AviRcst_IsContentComplete(qmf_AviRcst* r, qmf_AviRcstPart* p, qmf_AviEntryId entry, bool* complete) {
    // Looks up the content's files one after the other and stops at the first that is absent from
    // the table or not matched. It reads the table as it stands, so the caller must have stored
    // the status of its own file before.
    qmf_AviEntryId content = 0;
    uint32_t files = 0;
    uint32_t rc = qmf_AviRcstRegistrar_GetContentOfFile(r->registrar, entry, &content, &files);
    *complete = true;
    for (uint32_t i = 0; rc == 0 && i < files && *complete; ++i) {
        char path[kQmfAviRcstPathLength + 1];
        bool found = false;
        FileValue v{};
        rc = qmf_AviRcstRegistrar_GetFilePath(r->registrar, content, i, path);
        if (rc == 0) rc = get(p, make_key(r, path, path + kFolderNameLength + 1), &found, &v);
        *complete = found && v.status == kMatched;
    }
    return rc;
}

// A content of several files whose files do not all match goes from the index whole; its
// matched files come back as new files while there is room.
uint32_t qmf_AviRcst_RejectContent(qmf_AviRcst* r, qmf_AviRcstPart* p, bool remove, qmf_AviEntryId entry) {
    // With remove set, during the walk, index-only files leave the table, so that a sibling the
    // walk reaches later is taken as a new file. Without it, while EndMediumScan iterates, no key
    // is taken out; the files are marked kDropped instead.
    qmf_AviEntryId content = 0;
    uint32_t files = 0;
    uint32_t rc = qmf_AviRcstRegistrar_GetContentOfFile(r->registrar, entry, &content, &files);
    for (uint32_t i = 0; rc == 0 && i < files; ++i) {
        char path[kQmfAviRcstPathLength + 1];
        bool found = false;
        FileValue v{};
        rc = qmf_AviRcstRegistrar_GetFilePath(r->registrar, content, i, path);
        const Key k = make_key(r, path, path + kFolderNameLength + 1);
        if (rc == 0) rc = get(p, k, &found, &v);
        if (rc != 0 || !found) continue;
        // A matched file loses its index entry with its content although it is present on the
        // medium, so it is scheduled twice: its old entry for deletion and, if there is room, the
        // file for registration.
        if (v.status == kMatched) {
            rc = append_deletion(p, v.entry);
            p->counters.matched -= 1;
            if (rc != 0) break;
            // Complete contents plus new files may reach 9999: a sum of 9998 still gets in, a sum
            // of 9999 does not.
            if (p->completeCount + p->counters.mediumOnly < kNewFileLimit + 1) {
                rc = put(p, k, FileValue{kMediumOnly, 0, {}, v.fileCreTime, v.fileSizeLow, 0});
                p->counters.mediumOnly += 1;
            } else if (remove) {
                rc = qmf_AviHashTable_Remove(p->hash, k.b);
            } else {
                v.status = kDropped;
                rc = put(p, k, v);
                p->counters.dropped += 1;
            }
        } else if (v.status == kIndexOnly) {
            // Not yet seen on the medium. Its entry is scheduled now, and the status change or
            // removal below keeps it from being scheduled a second time.
            rc = append_deletion(p, v.entry);
            p->counters.indexOnly -= 1;
            if (rc != 0) break;
            if (remove) {
                rc = qmf_AviHashTable_Remove(p->hash, k.b);
            } else {
                v.status = kDropped;
                rc = put(p, k, v);
                p->counters.dropped += 1;
            }
        }
    }
    return rc;
}

uint32_t bucket_of(const qmf_AviRcst* r, const Key& k) {
    // Must agree with the hash functions given to the table in qmf_AviRcst_New and with its bucket
    // count, or the chain searches would look in the wrong chain.
    return (stills(r) ? qmf_AviHash_Key16(nullptr, k.b) : qmf_AviHash_Key4(nullptr, k.b)) % kBuckets;
}

// The first medium-only file of the key's folder and number, removed.
uint32_t qmf_AviRcst_DropSameNumberFile(qmf_AviRcst* r, qmf_AviRcstPart* p, const Key& k) {
    // Called after a match: the matched file holds the number, so a file of the same number that
    // came earlier in the walk must not be registered as well. Only the key's own chain is
    // searched.
    const uint32_t bucket = bucket_of(r, k);
    uint32_t n = 0;
    uint32_t rc = qmf_AviHashTable_GetChainLength(p->hash, bucket, &n);
    for (uint32_t i = 0; rc == 0 && i < n; ++i) {
        Key other{};
        FileValue v{};
        rc = qmf_AviHashTable_GetAt(p->hash, bucket, i, other.b, &v);
        if (rc == 0 && v.status == kMediumOnly && same_number(r, k, other)) {
            p->counters.mediumOnly -= 1;
            // Returns at once, since the removal changes the chain that n and the positions were
            // taken from.
            return qmf_AviHashTable_Remove(p->hash, other.b);
        }
    }
    return rc;
}

// Of files that differ only in their prefix, one stays new: a matched file keeps the
// number; else the default prefix wins, else the prefix that sorts first.
uint32_t qmf_AviRcst_AddMediumFile(qmf_AviRcst* r, qmf_AviRcstPart* p, const Key& k, uint32_t fileCreTime,
                                   uint32_t fileSizeLow) {
    static const char kStillPrefix[] = "DSC0";
    const uint32_t bucket = bucket_of(r, k);
    uint32_t n = 0;
    uint32_t rc = qmf_AviHashTable_GetChainLength(p->hash, bucket, &n);
    for (uint32_t i = 0; rc == 0 && i < n; ++i) {
        Key other{};
        FileValue v{};
        rc = qmf_AviHashTable_GetAt(p->hash, bucket, i, other.b, &v);
        if (rc != 0 || !same_number(r, k, other)) continue;
        // The number belongs to a file the index already has, so the new one is ignored and no
        // error is reported.
        if (v.status == kMatched) return 0;
        if (v.status != kMediumOnly) continue;
        if (stills(r)) {
            // A new "DSC0" file replaces one with another prefix. A new "ABCD" gives way to an
            // existing "DSC0", but replaces "BCDE", as it sorts before it. An equal prefix is the
            // same key and is simply entered afresh.
            const bool newDefault = std::memcmp(k.b + 7, kStillPrefix, 4) == 0;
            const bool oldDefault = std::memcmp(other.b + 7, kStillPrefix, 4) == 0;
            if (!newDefault && (oldDefault || std::memcmp(k.b + 7, other.b + 7, 4) > 0)) return 0;
        }
        p->counters.mediumOnly -= 1;
        // The loser goes before the limit is tested, so a replacement finds the place that was
        // just freed. The search ends here because the chain has changed.
        rc = qmf_AviHashTable_Remove(p->hash, other.b);
        break;
    }
    // A file beyond the limit is passed over with result 0, so the walk goes on and can still
    // match the remaining index files.
    if (rc != 0 || p->completeCount + p->counters.mediumOnly > kNewFileLimit) return rc;
    rc = put(p, k, FileValue{kMediumOnly, 0, {}, fileCreTime, fileSizeLow, 0});
    if (rc == 0) p->counters.mediumOnly += 1;
    return rc;
}

// Decides about one file of the walk. If the index expects it and it agrees, it is matched. If the
// index expects it but it differs, the old entry is scheduled for deletion and the file goes on as
// new. A file the index does not know goes straight to AddMediumFile.
uint32_t classify(qmf_AviRcst* r, qmf_AviRcstPart* p) {
    const qmf_AviFs_FileInfo& f = p->findInfo;
    const Key k = make_key(r, p->folderName, f.fileName);
    bool found = false;
    FileValue v{};
    uint32_t rc = get(p, k, &found, &v);
    if (rc != 0) return rc;
    if (found && v.status == kIndexOnly) {
        // The low 32 bits of the size decide. For stills an equal creation time is enough too, so
        // a picture whose size has changed keeps its entry; a movie has no such second chance.
        const bool match = v.fileSizeLow == f.fileSizeLow || (stills(r) && v.fileCreTime == f.fileCreTime);
        if (match) {
            v.status = kMatched;
            // The matched status must be in the table before IsContentComplete runs, as that
            // function looks up this very file too.
            rc = put(p, k, v);
            p->counters.matched += 1;
            p->counters.indexOnly -= 1;
            // A single file completes its content at once. With several files the answer is no
            // until the last one matches, so the content is counted once.
            bool complete = v.multiFile == 0;
            if (rc == 0 && v.multiFile == 1) rc = qmf_AviRcst_IsContentComplete(r, p, v.entry, &complete);
            if (rc == 0 && complete) p->completeCount += 1;
            return rc != 0 ? rc : qmf_AviRcst_DropSameNumberFile(r, p, k);
        }
        if (v.multiFile == 1) {
            // One differing file condemns the whole content. This call also schedules the entry of
            // the present file and takes it out of the table.
            rc = qmf_AviRcst_RejectContent(r, p, true, v.entry);
        } else {
            rc = append_deletion(p, v.entry);
            if (rc == 0) rc = qmf_AviHashTable_Remove(p->hash, k.b);
            p->counters.indexOnly -= 1;
        }
        if (rc != 0) return rc;
    }
    // Reached after a rejection as well: the file on the medium stays and is offered for
    // registration in place of the entry that goes.
    return qmf_AviRcst_AddMediumFile(r, p, k, f.fileCreTime, f.fileSizeLow);
}

// The next acceptable name of an open search of folders or files; found 0 at its end.
uint32_t next_folder(qmf_AviRcst* r, qmf_AviRcstPart* p, uint32_t* found) {
    uint32_t rc = 0;
    do rc = qmf_AviFs_FindNextDirectory(p->dirHandle, found, p->folderName);
    while (rc == 0 && *found && !folder_ok(r, p->folderName));
    return rc;
}
uint32_t next_file(qmf_AviRcst* r, qmf_AviRcstPart* p, uint32_t* found) {
    uint32_t rc = 0;
    do rc = qmf_AviFs_FindNextFile(p->fileHandle, found, &p->findInfo);
    while (rc == 0 && *found && !file_ok(r, p->findInfo.fileName));
    return rc;
}

// The pattern narrows the search by extension and file_ok does the rest. If the folder holds no
// acceptable file, the search is closed again, and the null handle sends walk_step to the next
// folder.
uint32_t open_files(qmf_AviRcst* r, qmf_AviRcstPart* p, uint32_t* found) {
    char tail[kQmfAviFsNameSize + 8], pattern[1024];
    std::snprintf(tail, sizeof tail, "%s%s%s", p->folderName, r->separator, stills(r) ? "*.JPG" : "*.MPG");
    uint32_t rc = make_path(r, tail, pattern, sizeof pattern);
    if (rc == 0) rc = qmf_AviFs_FindFirstFile(pattern, found, &p->findInfo, &p->fileHandle);
    if (rc == 0 && *found && !file_ok(r, p->findInfo.fileName)) rc = next_file(r, p, found);
    if (rc == 0 && !*found && p->fileHandle != nullptr) {
        qmf_AviFs_FindClose(p->fileHandle);
        p->fileHandle = nullptr;
    }
    return rc;
}

// One round of the walk: a file found, none this round, or the walk's end.
uint32_t walk_step(qmf_AviRcst* r, qmf_AviRcstPart* p, bool* file) {
    *file = false;
    uint32_t found = 0, rc = 0;
    // The position in the walk is kept in the two handles. None open: start the folder search.
    // Only the folder search open: take the next folder. Both open: take the next file. One call
    // does one of these, so a folder without files ends the round with no file and no error.
    if (p->dirHandle == nullptr) {
        // A file search without the folder search it belongs to cannot arise from the steps below,
        // so it is reported as an internal error.
        if (p->fileHandle != nullptr) return QMF_AVI_ERR_INTERNAL;
        char pattern[1024];
        rc = make_path(r, "*", pattern, sizeof pattern);
        if (rc == 0) rc = qmf_AviFs_FindFirstDirectory(pattern, &found, p->folderName, &p->dirHandle);
        if (rc == 0 && found && !folder_ok(r, p->folderName)) rc = next_folder(r, p, &found);
    } else if (p->fileHandle == nullptr) {
        rc = next_folder(r, p, &found);
    } else {
        rc = next_file(r, p, &found);
        // The folder is exhausted. Clearing the handle makes the next round go on with the next
        // folder.
        if (rc == 0 && !found) {
            qmf_AviFs_FindClose(p->fileHandle);
            p->fileHandle = nullptr;
        }
        *file = rc == 0 && found;
        return rc;
    }
    if (rc != 0) return rc;
    if (!found) {
        // No folder is left. Besides an error, this flag is what tells ScanMedium to stop before
        // its count is reached.
        p->scanFinished = 1;
        return 0;
    }
    rc = open_files(r, p, &found);
    *file = rc == 0 && found;
    return rc;
}

// Finds where to insert orderKey so that orderList stays ascending. For keys 10, 20, 30, 40 and
// orderKey 25 the search narrows from 0 and 3 to 1 and 2 and gives position 2. A key equal to one
// it meets goes directly behind that item.
uint32_t qmf_AviRcst_FindOrderPosition(qmf_AviRcstPart* p, uint32_t count, uint32_t orderKey, uint32_t* position) {
    OrderItem first{}, last{};
    uint32_t rc = 0;
    // The comma form stores the position and returns the 0 after it. An empty list must leave
    // here, as count - 1 below would wrap.
    if (count == 0) return *position = 0, 0;
    rc = qmf_AviArray_Get(p->orderList, 0, &first);
    if (rc == 0) rc = qmf_AviArray_Get(p->orderList, count - 1, &last);
    if (rc != 0) return rc;
    if (orderKey < first.orderKey) return *position = 0, 0;
    if (orderKey == first.orderKey) return *position = 1, 0;
    if (orderKey >= last.orderKey) return *position = count, 0;
    uint32_t lo = 0, hi = count - 1;  // keys[lo] < orderKey < keys[hi]
    // The ends were settled above, so at least two items remain and the two bounds close in on
    // neighbours between which the key belongs.
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        OrderItem m{};
        rc = qmf_AviArray_Get(p->orderList, mid, &m);
        if (rc != 0) return rc;
        if (m.orderKey == orderKey) return *position = mid + 1, 0;
        if (m.orderKey < orderKey) lo = mid;
        else hi = mid;
    }
    *position = lo + 1;
    return 0;
}

// The medium file the next registration takes: its key, its find record, its file record.
uint32_t next_registration(qmf_AviRcst* r, qmf_AviRcstPart* p, qmf_AviFs_FileInfo* info,
                           qmf_AviRcstFileRecord* record) {
    OrderItem item{};
    Key k{};
    // registrationsDone is the position in orderList, whose item leads to the key in newList. It
    // advances only after a successful registration, so a failed one meets the same file again.
    uint32_t rc = p->registrationsDone < p->registrationTotal ? qmf_AviArray_Get(p->orderList, p->registrationsDone, &item)
                                                             : QMF_AVI_ERR_RANGE;
    if (rc == 0) rc = qmf_AviArray_Get(p->newList, item.newIndex, &k);
    char path[1024];
    if (rc == 0) rc = file_path(r, k, path, sizeof path);
    uint32_t found = 0;
    qmf_AviFs_FindHandle h = nullptr;
    // The file is looked up once more by its full path, which supplies current times and size
    // without keeping them for thousands of files since the scan.
    if (rc == 0) rc = qmf_AviFs_FindFirstFile(path, &found, info, &h);
    if (rc != 0) return rc;
    // Closed before found is looked at, so that the early return for a vanished file leaves no
    // search open.
    if (h != nullptr) rc = qmf_AviFs_FindClose(h);
    if (!found) return QMF_AVI_ERR_IO;
    if (rc != 0) return rc;
    char folder[kFolderNameLength + 1], file[kFileNameLength + 1];
    make_names(r, k, folder, file);
    *record = {};
    record->fileCreTime = info->fileCreTime;
    record->fileModTime = info->fileModTime;
    record->directoryKind = stills(r) ? kQmfAviRcstStills : kQmfAviRcstMovies;
    std::memcpy(record->path, folder, kFolderNameLength);
    // The record's path uses a slash whatever separator the object was given for the file system.
    record->path[kFolderNameLength] = '/';
    std::memcpy(record->path + kFolderNameLength + 1, file, kFileNameLength);
    return 0;
}

}  // namespace

uint32_t qmf_AviRcst_New(uint16_t ownerId, uint32_t categoryFlags, char separator, const char* rootPath, uint32_t type,
                         qmf_AviRcst** handle) {
    // Types 0 and 1 are AVCHD, 2 and 3 movies, 4 and 5 stills; the even ones only check, the odd
    // ones also repair.
    if (type > kMaxType || rootPath == nullptr || handle == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // The object has to start zeroed: Delete and the resets decide by null pointers what exists,
    // and separator needs its second byte as a terminator.
    auto* r = static_cast<qmf_AviRcst*>(qmf_avi_Calloc(sizeof(qmf_AviRcst)));
    if (r == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    const uint32_t length = static_cast<uint32_t>(std::strlen(rootPath)) + 1;
    r->rootPath = static_cast<char*>(qmf_avi_Malloc(length));
    uint32_t rc = r->rootPath == nullptr ? QMF_AVI_ERR_NO_MEMORY : 0;
    if (rc == 0) {
        std::memcpy(r->rootPath, rootPath, length);
        r->separator[0] = separator;
        r->kind = type <= 1 ? kQmfAviRcstAvchd : type <= 3 ? kQmfAviRcstMovies : kQmfAviRcstStills;
        rc = qmf_AviRcstRegistrar_New(ownerId, categoryFlags, &r->registrar);
    }
    if (rc != 0) {
        // What was made goes again: no object is handed out half built.
        qmf_AviRcst_Delete(r);
        return rc;
    }
    const uint32_t variant = type % 2 == 0 ? kVariantCheck : kVariantRepair;
    for (qmf_AviRcstPart* p : {&r->avchd, &r->movie, &r->still}) qmf_AviRcst_ResetPart(p);
    qmf_AviRcstPart* own = part_of(r, r->kind);
    own->variant = variant;
    if (r->kind == kQmfAviRcstAvchd) {
        qmf_AviRcst_ResetAvchdPart(own);
        // One block of 5000 words: 3000 for the caller's records of three words, then 1000
        // durations and 1000 clip counts.
        own->transfer = static_cast<uint32_t*>(qmf_avi_Malloc(kMplsBatch * 5 * sizeof(uint32_t)));
        rc = own->transfer == nullptr ? QMF_AVI_ERR_NO_MEMORY : 0;
        if (rc == 0) {
            own->fileDuration = own->transfer + kMplsBatch * 3;
            own->fileClipCount = own->fileDuration + kMplsBatch;
            rc = qmf_AviKeyMatchList_New(8, 4, 4, kMplsBatch, &own->compareList);
        }
        if (rc == 0 && variant == kVariantRepair) rc = qmf_AviGroupMatchList_New(kClipRecords / 2, &own->clipList);
        if (rc != 0) {
            qmf_AviRcst_Delete(r);
            return rc;
        }
    } else {
        const bool still = r->kind == kQmfAviRcstStills;
        rc = qmf_AviHashTable_New(still ? kStillKeySize : kMovieKeySize, sizeof(FileValue), kBuckets,
                                  still ? kStillNodes : kMovieNodes, &own->hash);
        // bucket_of computes the same functions by itself, so a change of the hash function has to
        // be made in both places.
        if (rc == 0) rc = qmf_AviHashTable_SetHashFunction(own->hash, still ? qmf_AviHash_Key16 : qmf_AviHash_Key4);
        if (rc == 0)
            rc = qmf_AviArray_New(sizeof(qmf_AviEntryId), still ? kListCapacity : kMovieDeletionCapacity,
                                  &own->deletionList);
        if (rc == 0) rc = qmf_AviArray_New(sizeof(Key), kListCapacity, &own->newList);
        if (rc == 0) rc = qmf_AviArray_New(sizeof(OrderItem), kListCapacity, &own->orderList);
        if (rc != 0) {
            qmf_AviRcst_Delete(r);
            return rc;
        }
    }
    *handle = r;
    return 0;
}

// Accepts null and also an object that New could not finish, which is why the pointers are tested
// one by one. The movie and still parts are released through FreePart, which closes their searches
// too.
uint32_t qmf_AviRcst_Delete(qmf_AviRcst* handle) {
    if (handle == nullptr) return 0;
    if (handle->rootPath != nullptr) qmf_avi_Free(handle->rootPath);
    if (handle->registrar != nullptr) qmf_AviRcstRegistrar_Delete(handle->registrar);
    for (qmf_AviRcstPart* p : {&handle->movie, &handle->still}) qmf_AviRcst_FreePart(p);
    free_avchd_part(&handle->avchd);
    handle->mode = kModeNone;
    qmf_avi_Free(handle);
    return 0;
}

uint32_t qmf_AviRcst_GetType(qmf_AviRcst* handle, uint32_t* type) {
    if (handle == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (type == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    const qmf_AviRcstPart* p = part_of(handle, handle->kind);
    // A variant of 0 means that the part for this kind was not set up, so no valid type can be
    // formed.
    if (p == nullptr || (p->variant != kVariantCheck && p->variant != kVariantRepair)) return QMF_AVI_ERR_INTERNAL;
    const uint32_t base = handle->kind == kQmfAviRcstAvchd ? 0 : handle->kind == kQmfAviRcstMovies ? 2 : 4;
    *type = base + p->variant - 1;
    return 0;
}

uint32_t qmf_AviRcst_GetState(qmf_AviRcst* handle, uint32_t* state) {
    if (handle == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (state == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    const qmf_AviRcstPart* p = part_of(handle, handle->kind);
    if (p == nullptr) return QMF_AVI_ERR_INTERNAL;
    *state = p->state;
    return 0;
}

// Possible once per object, since no step brings the mode back to none.
uint32_t qmf_AviRcst_TransitToCheckMode(qmf_AviRcst* handle, qmf_AviIndex* index) {
    uint32_t rc = pass(handle, {mode_bit(kModeNone), kAllTypes, {kIdle}, false});
    if (rc != 0) return rc;
    handle->mode = kModeCheck;
    for (qmf_AviRcstPart* p : {&handle->avchd, &handle->movie, &handle->still}) qmf_AviRcst_ResetPart(p);
    // The AVCHD part needs both resets: the loop above clears its totals, this call its match
    // list, its cursors and its running number.
    qmf_AviRcst_ResetAvchdPart(&handle->avchd);
    return qmf_AviRcstRegistrar_Attach(handle->registrar, index);
}

uint32_t qmf_AviRcst_TransitToConsistencyMode(qmf_AviRcst* handle, qmf_AviIndex* index) {
    // Asks for a repair type and a finished comparison. The lists and totals of that comparison
    // stay in the part, because the repair works from them.
    uint32_t rc = pass(handle, {kCheckModes, kRepairTypes, {kCompared}, false});
    if (rc != 0) return rc;
    handle->still.state = kFilesConsistency;
    handle->mode = kModeConsistency;
    handle->avchd.state = kAvchdConsistency;
    handle->movie.state = kFilesConsistency;
    if (index == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return qmf_AviRcstRegistrar_Attach(handle->registrar, index);
}

uint32_t qmf_AviRcst_SetTimeZone(qmf_AviRcst* handle, uint32_t kind, int16_t zone) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {mode_bit(kModeNone) | kResultModes, kAllTypes, {}, true}, kind, &p);
    // The gate names no states, so the zone may be set at whatever point, though kind must be the
    // object's own. It affects registrations made after the call.
    if (rc != 0) return rc;
    p->zoneOverride = 1;
    p->zone = zone;
    return 0;
}

// ---- the index side and the medium side of the check ----------------------------------------

uint32_t qmf_AviRcst_BeginIndexListing(qmf_AviRcst* handle, uint32_t kind, uint32_t* total) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kCheckModes, kAllTypes, {kIdle}, true}, kind, &p);
    if (rc != 0) return rc;
    if (total == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (kind == kQmfAviRcstAvchd) {
        // Empties compareList, which AppendListed then fills from the start. The count and the
        // entries come from the registrar attached when check mode began.
        qmf_AviRcst_ResetAvchdPart(p);
        p->state = kListing;
        p->indexListed = 0;
        rc = qmf_AviRcstRegistrar_GetMplsEntryCount(handle->registrar, &p->indexTotal);
        *total = p->indexTotal;
        return rc;
    }
    qmf_AviRcst_ResetPart(p);
    p->state = kListing;
    rc = qmf_AviRcstRegistrar_CountContents(handle->registrar, static_cast<uint8_t>(kind), &p->indexTotal);
    *total = p->indexTotal;
    return rc;
}
uint32_t qmf_AviRcst_ListIndexEntries(qmf_AviRcst* handle, uint32_t n, uint32_t* listed) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kCheckModes, kAllTypes, {kListing}, false}, 0, &p);
    if (rc != 0) return rc;
    if (listed == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *listed = 0;
    // Limits the step to what is still unlisted, so a caller may ask for fixed portions and stop
    // when listed comes back as 0.
    const uint32_t m = n < p->indexTotal - p->indexListed ? n : p->indexTotal - p->indexListed;
    if (handle->kind == kQmfAviRcstAvchd) {
        for (uint32_t i = 0; rc == 0 && i < m; ++i) {
            qmf_AviEntryId entry = 0;
            qmf_AviRcstMplsInfo info{};
            // The position carries over from call to call in indexListed. An entry that fails is
            // not counted, so the next call starts with it.
            rc = qmf_AviRcstRegistrar_GetMplsEntry(handle->registrar, p->indexListed, &entry, &info);
            // Clip count first, duration second: PutMplsFiles must build its key in the same
            // order, and EndMplsFiles relies on the first word when it adds up clips.
            const uint32_t key[2] = {info.clipCount, info.duration};
            if (rc == 0) rc = qmf_AviKeyMatchList_AppendListed(p->compareList, key, &entry);
            if (rc == 0) p->indexListed += 1, *listed += 1;
        }
        return rc;
    }
    for (uint32_t i = 0; rc == 0 && i < m; ++i) {
        uint32_t more = 0, time = 0, hi = 0, lo = 0, multi = 0;
        qmf_AviEntryId entry = 0;
        char path[kQmfAviRcstPathLength + 1] = {};
        rc = qmf_AviRcstRegistrar_NextContentFile(handle->registrar, &more, &entry, path, &time, &hi, &lo, &multi);
        // The registrar must yield as many files as CountContents announced; if it runs out
        // sooner, that is an internal error and not a normal end.
        if (rc == 0 && !more) rc = QMF_AVI_ERR_INTERNAL;
        if (rc != 0) break;
        // Files start as kIndexOnly and keep that status unless the walk comes upon them, which is
        // how EndMediumScan recognizes what the medium lacks.
        rc = put(p, make_key(handle, path, path + kFolderNameLength + 1),
                 FileValue{kIndexOnly, static_cast<uint8_t>(multi), {}, time, lo, entry});
        if (rc == 0) {
            p->counters.indexOnly += 1;
            p->indexListed += 1;
            *listed += 1;
        }
    }
    return rc;
}
uint32_t qmf_AviRcst_EndIndexListing(qmf_AviRcst* handle) {
    return change_state(handle, {kCheckModes, kAllTypes, {kListing}, false}, kListed);
}
uint32_t qmf_AviRcst_BeginMediumScan(qmf_AviRcst* handle, uint32_t kind) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kCheckModes, kFileTypes, {kListed}, true}, kind, &p);
    if (rc != 0) return rc;
    p->state = kReceiving;
    p->scanned = 0;
    return 0;
}
// Handles up to n files and can be repeated, as the open searches keep the position. Folder
// changes do not count, and a result below n without an error means that the walk has reached its
// end.
uint32_t qmf_AviRcst_ScanMedium(qmf_AviRcst* handle, uint32_t n, uint32_t* count) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kCheckModes, kFileTypes, {kReceiving}, false}, 0, &p);
    if (rc != 0) return rc;
    if (count == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *count = 0;
    while (rc == 0 && p->scanFinished == 0 && *count < n) {
        bool file = false;
        rc = walk_step(handle, p, &file);
        if (rc == 0 && file) {
            rc = classify(handle, p);
            *count += 1;
        }
    }
    if (p->scanFinished != 0) {
        for (qmf_AviFs_FindHandle* h : {&p->fileHandle, &p->dirHandle})
            if (*h != nullptr) qmf_AviFs_FindClose(*h), *h = nullptr;
    }
    p->scanned += *count;
    return rc;
}
// Turns the table into the two work lists. What is still kIndexOnly is taken as gone from the
// medium, so the walk should have reached its end before this call, or files it did not get to
// would be scheduled for deletion.
uint32_t qmf_AviRcst_EndMediumScan(qmf_AviRcst* handle) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kCheckModes, kFileTypes, {kReceiving}, false}, 0, &p);
    if (rc != 0) return rc;
    p->state = kCompared;
    uint32_t more = 1;
    rc = qmf_AviHashTable_ResetIteration(p->hash);
    while (rc == 0) {
        Key k{};
        FileValue v{};
        rc = qmf_AviHashTable_Next(p->hash, &more, k.b, &v);
        if (rc != 0 || !more) break;
        if (v.status != kIndexOnly) continue;
        // False keeps RejectContent from removing keys while this loop iterates over the table.
        rc = v.multiFile == 1 ? qmf_AviRcst_RejectContent(handle, p, false, v.entry) : append_deletion(p, v.entry);
    }
    uint32_t listed = 0;
    // A second pass is needed, for the first can turn matched files of rejected contents into
    // medium-only ones at places the iteration has already left behind.
    if (rc == 0) rc = qmf_AviHashTable_ResetIteration(p->hash);
    // With 9990 complete contents the loop lists up to 9 new files: at 8 listed the sum is 9998
    // and one more gets in, at 9 it stops.
    while (rc == 0 && listed + p->completeCount <= kNewFileLimit) {
        Key k{};
        FileValue v{};
        rc = qmf_AviHashTable_Next(p->hash, &more, k.b, &v);
        if (rc != 0 || !more) break;
        if (v.status != kMediumOnly) continue;
        rc = qmf_AviArray_Append(p->newList, &k);
        listed += 1;
    }
    if (rc == 0) rc = qmf_AviArray_GetCount(p->deletionList, &p->deletionTotal);
    if (rc == 0) rc = qmf_AviArray_GetCount(p->newList, &p->newTotal);
    return rc;
}
uint32_t qmf_AviRcst_BeginMplsFiles(qmf_AviRcst* handle, uint32_t count, void** buffer) {
    qmf_AviRcstPart* p = nullptr;
    // The caller announces the number of files and gets the transfer area to write them to. The
    // area stays the object's own and must not be freed by the caller.
    uint32_t rc = pass(handle, {kCheckModes, kAvchdTypes, {kListed}, false}, 0, &p);
    if (rc != 0) return rc;
    // The durations and clip counts are kept for one batch's worth of files.
    if (buffer == nullptr || count > kMplsBatch) return QMF_AVI_ERR_BAD_ARGUMENT;
    p->state = kReceiving;
    p->fileTotal = count;
    p->fileReceived = 0;
    *buffer = p->transfer;
    return 0;
}
uint32_t qmf_AviRcst_PutMplsFiles(qmf_AviRcst* handle, uint32_t n, uint32_t* received) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kCheckModes, kAvchdTypes, {kReceiving}, false}, 0, &p);
    if (rc != 0) return rc;
    if (received == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *received = 0;
    const uint32_t left = p->fileTotal - p->fileReceived, m = n < left ? n : left;
    for (uint32_t j = 0; rc == 0 && j < m; ++j) {
        // Reading starts at the beginning of the transfer area in each call, so the caller fills
        // the area anew for each portion.
        const uint32_t* record = p->transfer + 3 * j;
        if (record[0] >= kMplsBatch) return QMF_AVI_ERR_BAD_ARGUMENT;
        p->fileDuration[p->fileReceived] = record[2];
        p->fileClipCount[p->fileReceived] = record[1];
        const uint32_t key[2] = {record[1], record[2]};
        rc = qmf_AviKeyMatchList_Match(p->compareList, key, &record[0]);
        if (rc == 0) p->fileReceived += 1, *received += 1;
    }
    return rc;
}
// Settles the match and sums up the differences. A missing play list of 3 clips and a replaced one
// of 2 give an indexDiff of 2 and a deletionTotal of 5: the differences count play lists, the
// totals count clips.
uint32_t qmf_AviRcst_EndMplsFiles(qmf_AviRcst* handle) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kCheckModes, kAvchdTypes, {kReceiving}, false}, 0, &p);
    if (rc != 0) return rc;
    p->state = kCompared;
    rc = qmf_AviKeyMatchList_Finish(p->compareList);
    uint32_t count = 0;
    if (rc == 0) rc = qmf_AviKeyMatchList_GetCount(p->compareList, &count);
    p->indexDiff = p->fileDiff = p->deletionTotal = p->registrationTotal = 0;
    p->deletionsDone = p->registrationsDone = 0;
    for (uint32_t i = 0; rc == 0 && i < count; ++i) {
        uint8_t state = 0;
        uint32_t key[2] = {};
        rc = qmf_AviKeyMatchList_Get(p->compareList, i, &state, key, nullptr, nullptr);
        if (state == kQmfAviMatchMissing || state == kQmfAviMatchReplaced) p->indexDiff += 1, p->deletionTotal += key[0];
        if (state == kQmfAviMatchNew || state == kQmfAviMatchReplacing) p->fileDiff += 1, p->registrationTotal += key[0];
    }
    return rc;
}
uint32_t qmf_AviRcst_GetMplsDifference(qmf_AviRcst* handle, uint32_t* indexDiff, uint32_t* fileDiff) {
    qmf_AviRcstPart* p = nullptr;
    // Available until the clip repair begins, since BeginIndexClips moves the part on from
    // kAvchdConsistency.
    uint32_t rc = pass(handle, {kResultModes, kAvchdTypes, {kCompared, kAvchdConsistency}, false}, 0, &p);
    if (rc != 0) return rc;
    if (indexDiff == nullptr || fileDiff == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *indexDiff = p->indexDiff;
    *fileDiff = p->fileDiff;
    return 0;
}
uint32_t qmf_AviRcst_GetNewFileCount(qmf_AviRcst* handle, uint32_t kind, uint32_t* first, uint32_t* newFiles) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kResultModes, kFileTypes, {kCompared, kFilesConsistency}, true}, kind, &p);
    if (rc != 0) return rc;
    if (first == nullptr || newFiles == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *first = 0;
    *newFiles = p->newTotal;
    return 0;
}

uint32_t qmf_AviRcst_EstimateRepairSize(qmf_AviRcst* handle, uint32_t kind, uint32_t bytesPerChange, uint32_t,
                                        uint32_t bytesPerRegistration, uint32_t bytesPerDeletion, uint32_t* valid,
                                        uint32_t* size) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kResultModes, kAllTypes, {kCompared}, true}, kind, &p);
    if (rc != 0) return rc;
    if (valid == nullptr || size == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // For the file families registrationTotal is still 0 at this point, as files enter it during
    // ordering, so newTotal stands in. With 2 deletions at 50 bytes, 3 registrations at 200 and
    // 100 per change, the sum is 100 + 600 + 500 = 1200, rounded up to 2 units of 1000. Zero is
    // treated apart because bytes - 1 would wrap.
    const uint32_t d = p->deletionTotal, n = handle->kind == kQmfAviRcstAvchd ? p->registrationTotal : p->newTotal;
    // In 32 bits, as the index grows by what fits a 32-bit size.
    const uint32_t bytes = bytesPerDeletion * d + bytesPerRegistration * n + bytesPerChange * (n + d);
    *size = bytes == 0 ? 0 : (bytes - 1) / 1000 + 1;
    *valid = 1;
    return 0;
}

// ---- the repair: clips or new files put in order, deletion and registration cycles ----------

uint32_t qmf_AviRcst_BeginIndexClips(qmf_AviRcst* handle, uint32_t* total) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, 1u << 1, {kAvchdConsistency}, false}, 0, &p);
    if (rc != 0) return rc;
    if (total == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    p->state = kAvchdCollecting;
    // deletionsDone serves as the progress counter of the collection here, and EndFileClips sets
    // it back to zero before real deletions use it.
    p->recordCursor = p->clipCursor = p->deletionsDone = 0;
    *total = p->deletionTotal;
    return qmf_AviGroupMatchList_Reset(p->clipList);
}
// Walks the play lists that the comparison found missing or replaced and enters their clips one at
// a time. The two cursors hold the place, so a call can stop in the middle of a play list and the
// next one goes on from there.
uint32_t qmf_AviRcst_CollectIndexClips(qmf_AviRcst* handle, uint32_t n, uint32_t* collected) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, 1u << 1, {kAvchdCollecting}, false}, 0, &p);
    if (rc != 0) return rc;
    if (collected == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *collected = 0;
    uint32_t count = 0;
    rc = qmf_AviKeyMatchList_GetCount(p->compareList, &count);
    const uint32_t left = p->deletionTotal - p->deletionsDone, m = n < left ? n : left;
    while (rc == 0 && *collected < m && p->recordCursor < count) {
        uint8_t state = 0;
        uint32_t key[2] = {};
        qmf_AviEntryId entry = 0;
        rc = qmf_AviKeyMatchList_Get(p->compareList, p->recordCursor, &state, key, &entry, nullptr);
        if (rc != 0) break;
        // Skips play lists that need no repair and also one with a clip count of 0, which has
        // nothing to collect.
        if ((state != kQmfAviMatchMissing && state != kQmfAviMatchReplaced) || p->clipCursor >= key[0]) {
            p->recordCursor += 1, p->clipCursor = 0;
            continue;
        }
        uint32_t duration = 0, time = 0;
        rc = qmf_AviRcstRegistrar_GetClipInfo(handle->registrar, entry, p->clipCursor, &duration, &time);
        const qmf_AviGroupMatchPayload owner{0, p->clipCursor, entry};
        if (rc == 0)
            rc = qmf_AviGroupMatchList_AppendListed(p->clipList, state == kQmfAviMatchMissing ? 3 : 4, duration, time,
                                                    &owner);
        if (rc != 0) break;
        *collected += 1;
        p->deletionsDone += 1;
        // The cursor moves on right after the last clip, so the next call does not find it beyond
        // the end.
        if (++p->clipCursor >= key[0]) p->recordCursor += 1, p->clipCursor = 0;
    }
    return rc;
}
uint32_t qmf_AviRcst_EndIndexClips(qmf_AviRcst* handle) {
    return change_state(handle, {kRepairModes, 1u << 1, {kAvchdCollecting}, false}, kAvchdCollected);
}
uint32_t qmf_AviRcst_BeginFileClips(qmf_AviRcst* handle, uint32_t* total) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, 1u << 1, {kAvchdCollected}, false}, 0, &p);
    if (rc != 0) return rc;
    if (total == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    p->state = kAvchdReceiving;
    p->runningNumber = 1;
    p->recordCursor = p->clipCursor = p->registrationsDone = 0;
    *total = p->registrationTotal;
    // The clip list keeps the index clips collected before; what is reset here is its matching
    // state and its forward position.
    rc = qmf_AviGroupMatchList_ResetState(p->clipList);
    if (rc == 0) rc = qmf_AviGroupMatchList_ResetForward(p->clipList);
    return rc;
}
// While file clips are received, this names the clip the caller has to describe next; during
// registration it names the clip to register next. Either way it does not move to another clip:
// PutFileClip does that in the first case and RegisterMplsClip in the second, so the calls must
// alternate.
uint32_t qmf_AviRcst_GetNextFileClip(qmf_AviRcst* handle, uint32_t* ordinal, uint32_t* clipIndex, uint32_t* running) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, 1u << 1, {kAvchdReceiving, kRegistering}, false}, 0, &p);
    if (rc != 0) return rc;
    if (ordinal == nullptr || clipIndex == nullptr || running == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *ordinal = *clipIndex = *running = 0;
    if (p->state == kRegistering) {
        uint8_t state = 0;
        uint32_t a = 0, b = 0;
        qmf_AviGroupMatchPayload owner{};
        // A failed read, as at the end of the list, is reported as three zeros with result 0, so
        // the caller has to look at the values.
        if (qmf_AviGroupMatchList_ReadForward(p->clipList, &state, &a, &b, &owner) == 0)
            *ordinal = owner.p0, *clipIndex = owner.p1, *running = owner.p2;
        return 0;
    }
    if (p->registrationsDone >= p->registrationTotal) return 0;
    uint32_t count = 0;
    rc = qmf_AviKeyMatchList_GetCount(p->compareList, &count);
    while (rc == 0 && p->recordCursor < count) {
        uint8_t state = 0;
        uint32_t key[2] = {}, file = 0;
        rc = qmf_AviKeyMatchList_Get(p->compareList, p->recordCursor, &state, key, nullptr, &file);
        if (rc != 0) break;
        if (state == kQmfAviMatchNew || state == kQmfAviMatchReplacing) {
            *ordinal = file, *clipIndex = p->clipCursor, *running = p->runningNumber;
            p->registrationsDone += 1;
            return 0;
        }
        // Clips of play lists that agree still take up running numbers. A found play list of 3
        // clips followed by a new one of 2 gives the new clips the numbers 4 and 5.
        if (state == kQmfAviMatchFound) p->runningNumber += key[0];
        p->recordCursor += 1, p->clipCursor = 0;
    }
    return rc;
}
uint32_t qmf_AviRcst_PutFileClip(qmf_AviRcst* handle, uint32_t, uint32_t recordTime, uint32_t, uint32_t duration) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, 1u << 1, {kAvchdReceiving}, false}, 0, &p);
    if (rc != 0) return rc;
    uint8_t state = 0;
    uint32_t key[2] = {}, file = 0;
    // The clip is not named by the caller but taken from the cursors that GetNextFileClip left in
    // place.
    rc = qmf_AviKeyMatchList_Get(p->compareList, p->recordCursor, &state, key, nullptr, &file);
    if (rc != 0) return rc;
    // A clip is described only for the play list that GetNextFileClip named.
    if ((state != kQmfAviMatchNew && state != kQmfAviMatchReplacing) || file >= kMplsBatch) return QMF_AVI_ERR_NOT_USABLE;
    const qmf_AviGroupMatchPayload owner{file, p->clipCursor, p->runningNumber};
    rc = qmf_AviGroupMatchList_Match(p->clipList, state == kQmfAviMatchReplacing ? 5 : 2, duration, recordTime, &owner,
                                     p->fileClipCount[file]);
    if (rc != 0) return rc;
    // The cursors advance only after the match has succeeded, so a clip that failed can be put
    // again with the same running number.
    p->clipCursor += 1;
    p->runningNumber += 1;
    if (p->clipCursor >= key[0]) p->recordCursor += 1, p->clipCursor = 0;
    return 0;
}
uint32_t qmf_AviRcst_EndFileClips(qmf_AviRcst* handle) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, 1u << 1, {kAvchdReceiving}, false}, 0, &p);
    if (rc != 0) return rc;
    p->state = kRepairReady;
    rc = qmf_AviGroupMatchList_Finish(p->clipList);
    uint32_t added = 0, made = 0, replaced = 0, replacing = 0;
    if (rc == 0) rc = qmf_AviGroupMatchList_CountStates(p->clipList, &added, &made, &replaced, &replacing);
    // Until now the totals counted whole play lists clip by clip. The match may have paired clips
    // of the index with clips of the files, so the totals are replaced by what it left to delete
    // and to add.
    p->deletionTotal = replaced + replacing;
    p->registrationTotal = added + made;
    p->deletionsDone = p->registrationsDone = 0;
    return rc;
}
uint32_t qmf_AviRcst_BeginNewFileOrder(qmf_AviRcst* handle, uint32_t kind, uint32_t* remaining) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, kFileRepairTypes, {kFilesConsistency}, true}, kind, &p);
    if (rc != 0) return rc;
    if (remaining == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // registrationTotal is still 0 on entry, so remaining is the full number of new files. The
    // caller then alternates GetNewFilePath and PutNewFileOrder.
    p->state = kOrdering;
    *remaining = p->newTotal - p->registrationTotal;
    return 0;
}
uint32_t qmf_AviRcst_GetNewFilePath(qmf_AviRcst* handle, uint32_t length, char* path) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, kFileRepairTypes, {kOrdering, kRegistering}, false}, 0, &p);
    if (rc != 0) return rc;
    if (path == nullptr || length == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    // During ordering the files come in the order of newList; during registration they come in the
    // order built from the caller's keys.
    uint32_t index = p->newExamined;
    if (p->state == kRegistering) {
        OrderItem item{};
        rc = p->registrationsDone < p->registrationTotal
                 ? qmf_AviArray_Get(p->orderList, p->registrationsDone, &item)
                 : QMF_AVI_ERR_RANGE;
        index = item.newIndex;
    }
    Key k{};
    if (rc == 0) rc = index < p->newTotal ? qmf_AviArray_Get(p->newList, index, &k) : QMF_AVI_ERR_RANGE;
    // A buffer too small for the path gets none of it.
    if (rc == 0) rc = file_path(handle, k, path, length);
    if (rc != 0) path[0] = '\0';
    return rc;
}
// Answers for the file whose path GetNewFilePath last gave. With accept 0 the file is passed over
// and will not be registered. An error leaves newExamined alone, so the same file remains the
// current one.
uint32_t qmf_AviRcst_PutNewFileOrder(qmf_AviRcst* handle, uint32_t accept, uint32_t, uint32_t orderKey) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, kFileRepairTypes, {kOrdering}, false}, 0, &p);
    if (rc != 0) return rc;
    if (p->newExamined >= p->newTotal) return QMF_AVI_ERR_RANGE;
    if (accept != 0) {
        uint32_t at = 0;
        rc = qmf_AviRcst_FindOrderPosition(p, p->registrationTotal, orderKey, &at);
        // Stores the position in newList rather than the 16-byte key, so insertions shift small
        // items and newList stays unchanged.
        const OrderItem item{orderKey, p->newExamined};
        if (rc == 0) rc = qmf_AviArray_InsertAt(p->orderList, at, &item);
        if (rc != 0) return rc;
        p->registrationTotal += 1;
    }
    p->newExamined += 1;
    return 0;
}
uint32_t qmf_AviRcst_EndNewFileOrder(qmf_AviRcst* handle) {
    return change_state(handle, {kRepairModes, kFileRepairTypes, {kOrdering}, false}, kRepairReady);
}

uint32_t qmf_AviRcst_GetRepairCounts(qmf_AviRcst* handle, uint32_t kind, uint32_t* deletions,
                                     uint32_t* registrations) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, kRepairTypes, {kRepairReady}, true}, kind, &p);
    if (rc != 0) return rc;
    if (deletions == nullptr || registrations == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *deletions = p->deletionTotal;
    *registrations = p->registrationTotal;
    if (kind == kQmfAviRcstAvchd) p->deletionsDone = p->registrationsDone = 0;
    return 0;
}

uint32_t qmf_AviRcst_BeginDeletion(qmf_AviRcst* handle, uint32_t kind, uint32_t* remaining) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, kRepairTypes, {kRepairReady, kDeleted}, true}, kind, &p);
    if (rc != 0) return rc;
    if (remaining == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *remaining = p->deletionTotal - p->deletionsDone;
    p->state = kDeleting;
    return 0;
}
uint32_t qmf_AviRcst_GetDeletionList(qmf_AviRcst* handle, uint32_t start, uint32_t n, qmf_AviEntryId* entries) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, kRepairTypes, {kRepairReady, kDeleting}, false}, 0, &p);
    if (rc != 0) return rc;
    if (entries == nullptr && n != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    // The output is cleared first, so places beyond the end of the list, or not reached after an
    // error, read as 0.
    for (uint32_t j = 0; j < n; ++j) entries[j] = 0;
    // Refuses an empty list too: with a deletionTotal of 0 even start 0 lies beyond the end.
    if (start >= p->deletionTotal) return QMF_AVI_ERR_BAD_ARGUMENT;
    const uint32_t m = n < p->deletionTotal - start ? n : p->deletionTotal - start;
    if (handle->kind == kQmfAviRcstAvchd) {
        for (uint32_t j = 0; rc == 0 && j < m; ++j) {
            uint8_t state = 0;
            uint32_t a = 0, b = 0;
            qmf_AviGroupMatchPayload owner{};
            rc = qmf_AviGroupMatchList_GetNthReplaced(p->clipList, p->deletionTotal - start - j - 1, &state, &a, &b,
                                                      &owner);
            if (rc == 0) rc = qmf_AviRcstRegistrar_GetReferencedEntry(handle->registrar, owner.p2, owner.p1, &entries[j]);
        }
        return rc;
    }
    // Lists the entries in the order in which they will be deleted, from the end of the list. With
    // 5 deletions, start 0 gives item 4 and start 3 gives items 1 and 0.
    for (uint32_t j = 0; rc == 0 && j < m; ++j) rc = qmf_AviArray_Get(p->deletionList, p->deletionTotal - start - j - 1, &entries[j]);
    return rc;
}
uint32_t qmf_AviRcst_DeleteEntries(qmf_AviRcst* handle, uint32_t n, uint32_t* deleted) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, kRepairTypes, {kDeleting}, false}, 0, &p);
    if (rc != 0) return rc;
    if (deleted == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *deleted = 0;
    const uint32_t left = p->deletionTotal - p->deletionsDone, m = n < left ? n : left;
    if (handle->kind == kQmfAviRcstAvchd) {
        // From the last clip to go backwards: a play list's later clips go before its
        // earlier ones, so the positions still to come stay valid.
        for (uint32_t i = 0; rc == 0 && i < m; ++i) {
            uint8_t state = 0;
            uint32_t a = 0, b = 0;
            qmf_AviGroupMatchPayload owner{};
            rc = qmf_AviGroupMatchList_ReadBackward(p->clipList, &state, &a, &b, &owner);
            // The first word indexes an array of kMplsBatch durations, so it is tested before use.
            if (rc == 0 && owner.p0 >= kMplsBatch) rc = QMF_AVI_ERR_INTERNAL;
            if (rc == 0)
                rc = qmf_AviRcstRegistrar_DeleteMplsClip(handle->registrar, owner.p2, p->fileDuration[owner.p0], owner.p1);
            // Steps on only after the deletion has succeeded; a failure leaves the cursor at the
            // clip that could not be deleted.
            if (rc == 0) rc = qmf_AviGroupMatchList_NextBackward(p->clipList);
            if (rc == 0) p->deletionsDone += 1, *deleted += 1;
        }
        return rc;
    }
    for (uint32_t i = 0; rc == 0 && i < m; ++i) {
        qmf_AviEntryId entry = 0;
        // With 5 in total and 2 done this takes item 2. A failed deletion is not counted, so the
        // next call tries the same entry again.
        rc = qmf_AviArray_Get(p->deletionList, p->deletionTotal - p->deletionsDone - 1, &entry);
        if (rc == 0)
            rc = stills(handle) ? qmf_AviRcstRegistrar_DeleteStill(handle->registrar, entry)
                                : qmf_AviRcstRegistrar_DeleteMovie(handle->registrar, entry);
        if (rc == 0) p->deletionsDone += 1, *deleted += 1;
    }
    return rc;
}
uint32_t qmf_AviRcst_EndDeletion(qmf_AviRcst* handle) {
    return change_state(handle, {kRepairModes, kRepairTypes, {kDeleting}, false}, kDeleted);
}

uint32_t qmf_AviRcst_BeginRegistration(qmf_AviRcst* handle, uint32_t kind, uint32_t* remaining) {
    qmf_AviRcstPart* p = nullptr;
    // Directly allowed from kRepairReady, as a repair may have nothing to delete. Once
    // registration has begun, BeginDeletion is refused.
    uint32_t rc = pass(handle, {kRepairModes, kRepairTypes, {kRepairReady, kDeleted, kRegistered}, true}, kind, &p);
    if (rc != 0) return rc;
    if (remaining == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *remaining = p->registrationTotal - p->registrationsDone;
    p->state = kRegistering;
    return 0;
}
uint32_t qmf_AviRcst_RegisterMplsClip(qmf_AviRcst* handle, const void* content, int16_t zone, uint32_t recordTime,
                                      uint32_t updateTime, uint32_t duration, const uint8_t* profile,
                                      uint8_t userDataFlag, uint32_t userDataLength, const void* userData,
                                      uint8_t ext1Flag, const void* ext1, uint8_t ext2Flag, const void* ext2,
                                      uint8_t ext3Flag, const void* ext3) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, 1u << 1, {kRegistering}, false}, 0, &p);
    if (rc != 0) return rc;
    uint8_t state = 0;
    uint32_t a = 0, b = 0;
    qmf_AviGroupMatchPayload owner{};
    // The list's forward cursor decides which clip is registered, not the caller. Its ordinal and
    // clip index have to be fetched with GetNextFileClip before this call, for the cursor moves on
    // here.
    rc = qmf_AviGroupMatchList_ReadForward(p->clipList, &state, &a, &b, &owner);
    if (rc == 0) rc = qmf_AviGroupMatchList_NextForward(p->clipList);
    if (rc == 0 && owner.p0 >= kMplsBatch) rc = QMF_AVI_ERR_INTERNAL;
    if (rc != 0) return rc;
    // The first clip of a play list the index does not have makes its entry.
    const uint32_t newEntry = state == kQmfAviMatchMissing && owner.p1 == 0 ? 1 : 0;
    if (p->zoneOverride != 0) zone = p->zone;
    const qmf_AviRcstExtras extras{userDataFlag, userDataLength, static_cast<const uint8_t*>(userData),
                                   ext1Flag, static_cast<const qmf_AviRcstExt1*>(ext1),
                                   ext2Flag, static_cast<const qmf_AviRcstExt2*>(ext2),
                                   ext3Flag, static_cast<const qmf_AviRcstExt3*>(ext3)};
    rc = qmf_AviRcstRegistrar_AddMplsClip(handle->registrar, newEntry, owner.p0, p->fileDuration[owner.p0], owner.p1,
                                          owner.p2, content, zone, recordTime, updateTime, duration, profile, &extras);
    if (rc == 0) p->registrationsDone += 1;
    return rc;
}
namespace {

// The common part of the movie and still registrations. The gate is opened for the one type passed
// in, so a still object is refused by RegisterMovie and the other way round.
uint32_t register_file(qmf_AviRcst* r, uint32_t type, const void* content, int16_t zone, uint32_t recordTime,
                       uint32_t updateTime, uint32_t duration, const uint8_t* profile, const qmf_AviRcstExtras& extras) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(r, {kRepairModes, 1u << type, {kRegistering}, false}, 0, &p);
    if (rc != 0) return rc;
    qmf_AviFs_FileInfo info{};
    qmf_AviRcstFileRecord record{};
    // Brings the medium's own times, size and path for the next file in order, so the caller
    // supplies just the content's data.
    rc = next_registration(r, p, &info, &record);
    if (rc != 0) return rc;
    // A run's first registration opens a date folder of its own.
    if (p->registrationsDone == 0)
        rc = stills(r) ? qmf_AviRcstRegistrar_ResetStillFolderState(r->registrar)
                       : qmf_AviRcstRegistrar_ResetMovieFolderState(r->registrar);
    // A zone set with SetTimeZone takes precedence over the argument of the call.
    if (p->zoneOverride != 0) zone = p->zone;
    if (rc == 0)
        rc = stills(r) ? qmf_AviRcstRegistrar_AddStill(r->registrar, content, zone, recordTime, updateTime, profile,
                                                       info.fileSizeHi, info.fileSizeLow, &record, &extras)
                       : qmf_AviRcstRegistrar_AddMovie(r->registrar, content, zone, recordTime, updateTime, duration,
                                                       profile, info.fileSizeHi, info.fileSizeLow, &record, &extras);
    // Counting only successes keeps GetNewFilePath and the next attempt on the same file after a
    // failure.
    if (rc == 0) p->registrationsDone += 1;
    return rc;
}

}  // namespace

uint32_t qmf_AviRcst_RegisterMovie(qmf_AviRcst* handle, const void* content, int16_t zone, uint32_t recordTime,
                                   uint32_t updateTime, uint32_t duration, const uint8_t* profile, uint8_t userDataFlag,
                                   uint32_t userDataLength, const void* userData, uint8_t ext1Flag, const void* ext1,
                                   uint8_t ext2Flag, const void* ext2, uint8_t ext3Flag, const void* ext3) {
    const qmf_AviRcstExtras extras{userDataFlag, userDataLength, static_cast<const uint8_t*>(userData),
                                   ext1Flag, static_cast<const qmf_AviRcstExt1*>(ext1),
                                   ext2Flag, static_cast<const qmf_AviRcstExt2*>(ext2),
                                   ext3Flag, static_cast<const qmf_AviRcstExt3*>(ext3)};
    return register_file(handle, 3, content, zone, recordTime, updateTime, duration, profile, extras);
}
uint32_t qmf_AviRcst_RegisterStill(qmf_AviRcst* handle, const void* content, int16_t zone, uint32_t recordTime,
                                   uint32_t updateTime, const uint8_t* profile, uint8_t userDataFlag,
                                   uint32_t userDataLength, const void* userData, uint8_t ext2Flag, const void* ext2) {
    // Stills have neither the first nor the third extension, so their flags are passed as 0 with
    // null data.
    const qmf_AviRcstExtras extras{userDataFlag, userDataLength, static_cast<const uint8_t*>(userData), 0, nullptr,
                                   ext2Flag, static_cast<const qmf_AviRcstExt2*>(ext2), 0, nullptr};
    return register_file(handle, 5, content, zone, recordTime, updateTime, 0, profile, extras);
}
uint32_t qmf_AviRcst_EndRegistration(qmf_AviRcst* handle) {
    // Leaves the totals alone, so a later BeginRegistration continues with the files or clips
    // still open.
    return change_state(handle, {kRepairModes, kRepairTypes, {kRegistering}, false}, kRegistered);
}
