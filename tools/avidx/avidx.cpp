// avidx: makes, fills and prints AV index property files on the host, through the
// camera's own AV index library.
//
//   avidx new FILE [--capacity N] [--area-capacity N] [--block-size N] [--blocks N]
//                  [--root-blocks N] [--map N] [--minor N] [--code N] [--owner N] [--time S]
//   avidx dump FILE
//   avidx fill FILE N BYTES
//   avidx blocks FILE           (adds an extension entry with blocks 205h, 203h, 202h and 201h)
//   avidx find PATTERN          ("F name sizeHi sizeLow creTime modTime" per file, then
//                                "D name" per folder, as the library's find view gives them)
//   avidx acsr IMAGE [--flash] [--owner N]  (the accessor on a card image: avidx_acsr.cpp)
//   avidx edit IMAGE                        (the editor on a card image: avidx_edit.cpp)
//   avidx dsc IMAGE [--flash FILE] [--power-cut]  (the still-camera API on a card image:
//                                avidx_dsc.cpp)
//   avidx scan FILE DIR         (makes FILE when absent, list order mode 1; below the root's
//                                folder a folder of stills for DIR's files, when it has any,
//                                and one for each sub-folder of DIR, a still per file with the
//                                find view's times, in creation-time order)
//
// dump ends with the tree: "entry ID kind K parent P created T" per entry reached from the
// root through the link lists, parents first, children in list order.
//
// Further entry-area files are looked for beside FILE under their file ids. FILE and DIR are
// host paths, wherever they are. A failure names the file and the library's result in words
// (and its number) and exits with 1; a wrong command line exits with 2 (tools/cli).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "avindex/lib/avi_fs.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/avi_lib.h"
#include "platform/sys/sys.h"
#include "tools/avidx/avidx_acsr.h"
#include "tools/avidx/avidx_dsc.h"
#include "tools/avidx/avidx_edit.h"
#include "tools/cli/tool_cli.h"

namespace {

// Runs an AV index library from the command line: each command opens the index file, works on it
// through library calls and turns the library's result into an exit status. The commands that
// change or print an existing index go through one common read step, which also attaches the
// further entry-area files. Result codes are chained: a step runs while the result is still 0, so
// the first failure skips the rest, including the flush, and is the one reported. The opened files
// are held by an owner object that outlives the index, so each command deletes the index before it
// returns.
constexpr uint16_t kAvidxByteArrayTag = 308;
constexpr uint32_t kAvidxFolderKind = 2;
constexpr uint16_t kAvidxLinkListTag = 257;
// Both configurations go to the create call and to the read call, so an index is made and reopened
// with the same settings.
const qmf_AviSectionConfig kAvidxSection{1u << 20, 8};
const qmf_AviAreaConfig kAvidxArea{256 * 1024, 4, 16};

// Owns the file objects that the index works on. The destructor closes those with a handle and
// frees them all, so commands declare this first, delete the index themselves, and let the files
// go at return. It is passed by reference, since a copy would free the same pointers twice. The
// vector holds pointers so that a file's address stays the same when more are added.
struct AvidxFiles {
    std::string folder;
    std::vector<qmf_AviFile*> open;
    ~AvidxFiles() {
        for (qmf_AviFile* f : open) {
            if (f->handle != nullptr) qmf_avi_FClose(f);
            delete f;
        }
    }
    qmf_AviFile* get(const std::string& path, uint32_t mode) {
        qmf_AviFile* f = new qmf_AviFile;
        // The object is recorded before the open is tried, so one whose open fails is still freed
        // by the destructor; the caller just gets null.
        open.push_back(f);
        if (qmf_avi_FOpen(path.c_str(), f, mode) != 0) return nullptr;
        return f;
    }
};

void avidx_usage_text(FILE* out) {
    std::fprintf(out,
                 "usage: avidx new FILE [--capacity N] [--area-capacity N] [--block-size N] [--blocks N]\n"
                 "                      [--root-blocks N] [--map N] [--minor N] [--code N] [--owner N] [--time S]\n"
                 "       avidx dump FILE\n"
                 "       avidx fill FILE N BYTES\n"
                 "       avidx blocks FILE\n"
                 "       avidx find PATTERN\n"
                 "       avidx scan FILE DIR\n"
                 "       avidx acsr IMAGE [--flash] [--owner N]\n"
                 "       avidx edit IMAGE\n"
                 "       avidx dsc IMAGE [--flash FILE] [--power-cut]\n"
                 "       avidx --help\n"
                 "Makes, fills and prints AV index property files (a card's \\AVF_INFO\\AVIN0001.INP) through\n"
                 "the camera's AV index library. FILE and DIR are host paths. acsr works on a card image's\n"
                 "index through the camera's AV index accessor (avidx acsr --help), edit through its editor\n"
                 "(avidx edit --help), dsc through its still-camera AV-index API (avidx dsc --help).\n"
                 "Exit status: 0 done, 1 refused (the file and the reason on standard error), 2 a usage error.\n");
}

int avidx_usage() { return tool::usage_error(avidx_usage_text); }

// The FILE (or PATTERN) of the command line, as given: refusals name it.
std::string s_avidx_file;

// The library's results in words.
const char* avidx_result_text(uint32_t result) {
    // Codes without a case of their own read as "refused"; avidx_fail adds the number, so they can
    // still be told apart.
    switch (result) {
    case QMF_AVI_ERR_NO_MEMORY: return "out of memory";
    case QMF_AVI_ERR_IO: return "the file cannot be read or written";
    case QMF_AVI_ERR_NULL_OBJECT: return "no such object";
    case QMF_AVI_ERR_BAD_ARGUMENT: return "a value the index refuses";
    case QMF_AVI_ERR_ABSENT: return "a record the index needs is missing";
    case QMF_AVI_ERR_INTERNAL: return "the index failed inside";
    case QMF_AVI_ERR_RANGE: return "a position or number out of range";
    case QMF_AVI_ERR_NOT_USABLE: return "the index is not in a usable state";
    case QMF_AVI_ERR_STATE: return "the index is in the wrong state for it";
    case QMF_AVI_ERR_MISSING: return "not an AV index property file, or a damaged one";
    case QMF_AVI_ERR_RECORD_NUMBER: return "a record number the index does not hold";
    case QMF_AVI_ERR_PARENT_KIND: return "an entry without its head block";
    case QMF_AVI_ERR_ENTRY_TYPE: return "an entry of another type";
    case QMF_AVI_ERR_NO_STREAM: return "no such stream in the entry";
    case QMF_AVI_ERR_AREA_FULL: return "the entry area is full";
    case QMF_AVI_ERR_IDS_EXHAUSTED: return "no entry ids left";
    case QMF_AVI_ERR_NOT_REGISTERED: return "an id the index does not know";
    case QMF_AVI_ERR_NO_ROOM: return "no room left in the file's size";
    case QMF_AVI_ERR_EXISTS: return "the record exists already";
    case QMF_AVI_ERR_BUFFER_SMALL: return "a buffer too small";
    case QMF_AVI_ERR_VERSION_MAJOR: return "a version this library does not read";
    case QMF_AVI_ERR_VERSION_MINOR: return "a minor version this library does not read";
    default: return "refused";
    }
}

// "avidx: FILE: WHAT: REASON (result N)": status 1.
int avidx_fail(const char* what, uint32_t result) {
    // Gives back the refusal's exit status, so a command can end with "return avidx_fail(...)".
    // The name shown is s_avidx_file, which main sets before any command that gets here.
    return tool::refuse("avidx", s_avidx_file,
                        std::string(what) + ": " + avidx_result_text(result) + " (result " + std::to_string(result) + ")");
}

bool avidx_number(const char* text, uint32_t* out) {
    char* end = nullptr;
    // Base 0 takes decimal, 0x hexadecimal and leading-zero octal: "16", "0x10" and "020" all give
    // 16. The whole text must be a number that fits 32 bits, so "", "12k" and "4294967296" are
    // refused, and *out is then left as it was.
    unsigned long long v = std::strtoull(text, &end, 0);
    if (end == text || *end != '\0' || v > 0xFFFFFFFFull) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

std::string avidx_id_text(const uint8_t* id) {
    std::string s;
    // The id need not end in a zero: a full-length one stops at kQmfAviFileIdLength. Bytes outside
    // printable ASCII become '?', and since avidx_read builds a file name from this text, such an
    // id is looked for with the '?' in it.
    for (uint32_t i = 0; i < kQmfAviFileIdLength && id[i] != 0; ++i)
        s += id[i] >= 0x20 && id[i] < 0x7F ? static_cast<char>(id[i]) : '?';
    return s;
}

// Reads the index to state 18, attaching further entry-area files from FILE's folder.
uint32_t avidx_read(AvidxFiles& files, const std::string& path, uint32_t mode, qmf_AviIndex** index,
                    qmf_AviDb** db) {
    // On failure *index may already be set, so callers delete it whenever it is not null. *db may
    // be used only when the result is 0.
    qmf_AviFile* prop = files.get(path, mode);
    if (prop == nullptr) return QMF_AVI_ERR_IO;
    uint32_t r = qmf_AviApi_NewAVIndex(index);
    if (r == 0) r = qmf_AviApi_ReadPropFile(*index, prop, &kAvidxSection, &kAvidxArea);
    if (r == 0) r = qmf_AviApi_GetDatabaseCore(*index, db);
    qmf_AviRecordFile* rf = nullptr;
    if (r == 0) r = qmf_AviDb_GetRecordFile(*db, &rf);
    // Slot 0 of record 6's file list is passed over, as FILE is already open; next counts the
    // further files from 1. The loop ends when the library reports the entry area complete, or at
    // the first failure.
    for (uint32_t next = 1; r == 0; ++next) {
        uint32_t complete = 0;
        r = qmf_AviDb_IsEntryAreaComplete(*db, &complete);
        if (r != 0 || complete) break;
        int32_t six = -1;
        uint8_t id[kQmfAviFileIdLength];
        // Finds the position of record 6, because the read calls take a record's position and not
        // its id.
        qmf_AviRecordFile_FindRecord(rf, 6, &six);
        // The file list starts at byte 14 of the payload with 16 bytes per file, so next = 1 reads
        // the id at 30 and next = 2 the one at 46. avidx_file_entries walks the same layout.
        r = qmf_AviRecordFile_ReadBytes(rf, static_cast<uint32_t>(six), 14 + next * 16, kQmfAviFileIdLength, id);
        if (r != 0) break;
        // A further file is opened in the same mode as FILE, so an update can reach it too.
        // files.folder must be set before avidx_read is called.
        qmf_AviFile* more = files.get(files.folder + "/" + avidx_id_text(id), mode);
        r = more == nullptr ? QMF_AVI_ERR_IO : qmf_AviApi_ReadNextPropFile(*index, more);
    }
    return r;
}

int avidx_new(const std::string& path, int argc, char** argv) {
    // These defaults, with the locals below, are the whole setup when avidx_scan calls with no
    // options.
    qmf_AviCreateParams params{65536, 2, 266, 0, 0, 4096, 0};
    uint32_t blockSize = 512, blocks = 64, rootBlocks = 1, map = 0, code = kQmfAviNoIndexCode, v = 0;
    for (int i = 0; i < argc; i += 2) {
        // Options come in pairs, so a last option without a value ends in the usage text, as does
        // a value that is not a number. With argc 0 the loop does not run and argv may be null.
        if (i + 1 >= argc || !avidx_number(argv[i + 1], &v)) return avidx_usage();
        std::string o = argv[i];
        // The 16-bit fields test their range in the condition itself: "--minor 70000" matches no
        // branch, falls to the last else and is a usage error instead of being cut to 4464.
        if (o == "--capacity") params.sectionCapacity = v;
        else if (o == "--area-capacity") params.areaCapacity = v;
        else if (o == "--block-size") blockSize = v;
        else if (o == "--blocks") blocks = v;
        else if (o == "--root-blocks") rootBlocks = v;
        else if (o == "--map") map = v;
        else if (o == "--minor" && v <= 0xFFFF) params.minorVersion = static_cast<uint16_t>(v);
        else if (o == "--code") code = v;
        else if (o == "--owner" && v <= 0xFFFF) params.ownerId = static_cast<uint16_t>(v);
        else if (o == "--time") params.time = v;
        else return avidx_usage();
    }
    // All options have been accepted by now, so a wrong command line returns before FILE is opened
    // or created.
    AvidxFiles files;
    qmf_AviFile* prop = files.get(path, QMF_AVI_OPEN_CREATE);
    if (prop == nullptr) return avidx_fail("create", QMF_AVI_ERR_IO);
    qmf_AviIndex* index = nullptr;
    uint32_t r = qmf_AviApi_NewAVIndex(&index);
    // The id stored for the file is this fixed name, whatever FILE is called on the host.
    if (r == 0)
        r = qmf_AviApi_CreatePropFile(index, prop, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params, code,
                                      blockSize, blocks, &kAvidxSection, &kAvidxArea, rootBlocks, map);
    if (r == 0) r = qmf_AviApi_Flush(index);
    // Done on failure too, and before files goes out of scope and closes the file under the index.
    if (index != nullptr) qmf_AviApi_DeleteAVIndex(index);
    return r == 0 ? 0 : avidx_fail("new", r);
}

uint32_t avidx_u32(qmf_AviRecordFile* rf, uint32_t index, uint32_t at) {
    // The read's result is dropped and v starts at 0, so a refused read that leaves v alone prints
    // as 0 and the dump goes on. avidx_u16 works the same way.
    uint32_t v = 0;
    qmf_AviRecordFile_ReadU32(rf, index, at, &v);
    return v;
}
uint16_t avidx_u16(qmf_AviRecordFile* rf, uint32_t index, uint32_t at) {
    uint16_t v = 0;
    qmf_AviRecordFile_ReadU16(rf, index, at, &v);
    return v;
}

void avidx_file_entries(qmf_AviRecordFile* rf, uint32_t index, uint32_t at, uint32_t count, const char* name) {
    // Each entry takes 16 bytes: the id first, the block count at +12. With at = 14, file 1 has
    // its id at 30 and its count at 42.
    for (uint32_t f = 0; f < count; ++f) {
        uint8_t id[kQmfAviFileIdLength] = {};
        qmf_AviRecordFile_ReadBytes(rf, index, at + f * 16, kQmfAviFileIdLength, id);
        std::printf("%s file %u id=%s blocks=%u\n", name, f, avidx_id_text(id).c_str(), avidx_u32(rf, index, at + f * 16 + 12));
    }
}

// The extension blocks of an extension entry: each block's length, the marks of 205h and
// its segment tables (their entries and record ids).
void avidx_dump_blocks(qmf_AviIndex* index, qmf_AviDb* db, qmf_AviEntryId e) {
    // shortForm picks the library call that looks the key up: 201h goes through the short-form
    // one, the others through the usual one. The first key field is also the number printed.
    const struct {
        qmf_AviExtKey key;
        bool shortForm;
    } blocks[] = {{{0x205, 0x55C4, 0, 0}, false},
                  {{0x204, 0x55C4, 0, 0}, false},
                  {{0x203, 0x55C4, 0, 0}, false},
                  {{0x202, 0x55C4, 0, 0}, false},
                  {{0x201, 0, 0, 0}, true}};
    for (const auto& k : blocks) {
        // Reset for each key, since the lookup's result is dropped and found alone decides whether
        // a line is printed.
        uint32_t found = 0, length = 0, flag = 0;
        if (k.shortForm) qmf_AviPeda_ShortExtDataExists(db, e, &k.key, &found, &length, &flag);
        else qmf_AviPeda_ExtDataExists(db, e, &k.key, &found, &length, &flag);
        if (found) std::printf("entry %u block 0x%03X length=%u\n", e, k.key.owner, length);
    }
    uint32_t found = 0;
    qmf_AviMarkTableInfo marks{};
    if (qmf_AviApi_GetMarkTableInfo(index, e, &found, &marks) == 0 && found) {
        std::printf("entry %u marks count=%u next=%u at=%u ids=", e, marks.markCount, marks.nextMarkId,
                    marks.sectionOffset);
        // Marks are fetched one at a time by position, so no buffer has to be sized from the
        // file's count. A failed fetch ends the list early, but the line is still closed below.
        for (uint32_t i = 0; i < marks.markCount; ++i) {
            qmf_AviMark m{};
            if (qmf_AviApi_GetMarkList(index, e, i, 1, &m) != 0) break;
            std::printf("%s%u:%u", i == 0 ? "" : ",", m.id, m.type);
        }
        std::printf("\n");
    }
    qmf_AviSegmentTableInfo tables{};
    // Without segment tables there is nothing more to print for this entry, so it is not a
    // failure.
    if (qmf_AviApi_GetSegmentTableInfo(index, e, &found, &tables) != 0 || !found) return;
    // A table that is absent is passed over and the next type tried. Types print in decimal, so
    // 0x8001 shows as 32769.
    for (uint16_t type : {1, 2, 0x8001, 0x8002}) {
        qmf_AviSegmentTable t{};
        if (qmf_AviApi_FindSegmentTable(index, e, type, &found, &t) != 0 || !found) continue;
        std::printf("entry %u segments type=%u length=%u entries=%u next=%u,%u\n", e, type, t.tableLength,
                    t.entryCount, t.nextEntryId, t.nextRecordId);
        // Entries and records are addressed by position, i and j; the ids printed come from what
        // is read and need not equal the positions.
        for (uint32_t i = 0; i < t.entryCount; ++i) {
            qmf_AviSegmentEntry se{};
            if (qmf_AviApi_GetSegmentEntryList(index, e, type, i, 1, &se) != 0) break;
            std::printf("entry %u segment %u records=%u ids=", e, se.id, se.recordCount);
            for (uint32_t j = 0; j < se.recordCount; ++j) {
                qmf_AviSegmentRecord rec{};
                // The low 15 bits choose the record form: 0x8001 & 0x7FFF is 1 and takes the type
                // 1 call, while 2 and 0x8002 take the type 2 call.
                uint32_t r = (type & 0x7FFF) == 1 ? qmf_AviApi_GetType1SegmentRecordList(index, e, type, i, j, 1, &rec)
                                                  : qmf_AviApi_GetType2SegmentRecordList(index, e, type, i, j, 1, &rec);
                if (r != 0) break;
                std::printf("%s%u", j == 0 ? "" : ",", rec.id);
            }
            std::printf("\n");
        }
    }
}

// An extension entry under the root with blocks of every kind, then a flush.
int avidx_blocks(const std::string& path) {
    AvidxFiles files;
    files.folder = std::filesystem::path(path).parent_path().string();
    qmf_AviIndex* index = nullptr;
    qmf_AviDb* db = nullptr;
    uint32_t r = avidx_read(files, path, QMF_AVI_OPEN_UPDATE, &index, &db);
    qmf_AviEntryId root = 0, e = 0;
    if (r == 0) r = qmf_AviDb_GetRootEntry(db, &root);
    // The new entry hangs directly under the root, and everything below is added to it. Another
    // run adds another such entry.
    if (r == 0) r = qmf_AviDb_CreateEntry(db, root, kQmfAviExtensionEntryKind, 1, &e);
    const uint8_t g[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Block 205h comes before the marks and segments, which are kept in it. For the same reason
    // each later block is created before records are appended to it.
    if (r == 0) r = qmf_AviApi_CreateExtData205(index, e, 7, 8, 0xF, 1, 2, 3, 4, g);
    qmf_AviMark marks[3] = {{0, 1, 1, {1, 2, 3, 4}}, {0, 1, 0x30000001, {5, 0, 0, 0, 6, 7, 8, 9}}, {0, 0, 77, {}}};
    // Handed to each append in turn and not read back. It needs room for the longest list, the
    // three marks or the three type 2 records.
    uint32_t ids[3];
    if (r == 0) r = qmf_AviApi_AppendMarkList(index, e, 3, marks, ids);
    qmf_AviSegmentEntry entries[2] = {};
    qmf_AviSegmentRecord records[3] = {};
    if (r == 0) r = qmf_AviApi_AppendSegmentEntryList(index, e, 2, 2, entries, ids);
    // The records go to the entry at position 1, so the one at position 0 stays without records
    // and a dump shows both cases.
    if (r == 0) r = qmf_AviApi_AppendType2SegmentRecordList(index, e, 2, 1, 3, records, ids);
    if (r == 0) r = qmf_AviApi_AppendSegmentEntryList(index, e, 0x8001, 1, entries, ids);
    if (r == 0) r = qmf_AviApi_AppendType1SegmentRecordList(index, e, 0x8001, 0, 1, records, ids);
    const uint8_t c[5] = {}, bitmap8[8] = {0, 0, 0, 0, 0, 0, 0, 5};
    qmf_AviExt202Record head{};
    if (r == 0) r = qmf_AviApi_CreateExtData202(index, e, 1, 2, c, bitmap8, g, 3, 4, 5, 6, &head);
    if (r == 0) r = qmf_AviApi_AppendExtData202Records(index, e, 1, &head);
    uint8_t bitmap16[16] = {};
    bitmap16[15] = 0xFF;
    qmf_AviExt201Record rec201{};
    if (r == 0) r = qmf_AviApi_CreateExtData201(index, e, 0x0100, 1, bitmap16, 2, g);
    if (r == 0) r = qmf_AviApi_AppendExtData201Records(index, e, 1, &rec201);
    qmf_AviExt203Record rec203[2] = {};
    if (r == 0) r = qmf_AviApi_CreateExtData203(index, e, 0x0101, 1, 2, c);
    if (r == 0) r = qmf_AviApi_AppendExtData203Records(index, e, 2, rec203);
    // Asked for only when every step succeeded; after a failure the index is deleted without a
    // flush.
    if (r == 0) r = qmf_AviApi_Flush(index);
    if (index != nullptr) qmf_AviApi_DeleteAVIndex(index);
    return r == 0 ? 0 : avidx_fail("blocks", r);
}

// The entry and, parents first, the children of each of its link lists (tag 257) in list
// order; an entry met twice is printed once.
uint32_t avidx_tree(qmf_AviDb* db, qmf_AviEntryId e, std::vector<bool>& seen) {
    uint32_t state = 0;
    // Entries to leave out return 0, not an error, so the walk goes on with the next link: id 0,
    // an id beyond the block count, one already printed, or a block whose state is not 1. The size
    // test must stay ahead of seen[e].
    if (e == 0 || e >= seen.size() || seen[e] || qmf_AviDb_GetBlockState(db, e, &state) != 0 || state != 1) return 0;
    // Set before the children are visited, so a loop in the links ends: if 5 lists 8 and 8 lists
    // 5, the second visit to 5 returns at once.
    seen[e] = true;
    uint8_t kind = 0;
    qmf_AviEntryId parent = 0;
    uint32_t created = 0, subs = 0;
    uint32_t r = qmf_AviEa_GetEntryKind(db, e, &kind);
    if (r == 0) r = qmf_AviEa_GetParentEntry(db, e, &parent);
    if (r == 0) r = qmf_AviEa_GetFolderCreationTime(db, e, &created);
    if (r == 0) r = qmf_AviEa_GetSubRecordCount(db, e, &subs);
    std::vector<qmf_AviSubRecordInfo> info(subs);
    // Skipped for an entry without sub-records, as info is then empty and has no element to point
    // at.
    if (r == 0 && subs != 0) r = qmf_AviEa_GetSubRecordList(db, e, 0, subs, info.data());
    if (r != 0) return r;
    // Printed before the descent below, which is what puts a parent ahead of its children.
    std::printf("entry %u kind %u parent %u created %u\n", e, kind, parent, created);
    for (uint32_t s = 0; s < subs && r == 0; ++s) {
        if (info[s].tag != kAvidxLinkListTag || info[s].payloadLength < 2) continue;
        // The ids start after the first 2 bytes and take 4 bytes each. A payload of 10 bytes gives
        // two ids, at 2 and 6; a tail shorter than 4 bytes is not read.
        for (uint32_t at = 2; at + 4 <= info[s].payloadLength && r == 0; at += 4) {
            uint8_t b[4];
            r = qmf_AviEa_ReadSubRecord(db, e, s, at, 4, b);
            // Ids are stored high byte first: 00 00 01 02 is entry 258. A child's failure comes
            // back in r and stops both loops, here and in each caller up to the root.
            if (r == 0) r = avidx_tree(db, uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3], seen);
        }
    }
    return r;
}

int avidx_dump(const std::string& path) {
    AvidxFiles files;
    files.folder = std::filesystem::path(path).parent_path().string();
    qmf_AviIndex* index = nullptr;
    qmf_AviDb* db = nullptr;
    uint32_t r = avidx_read(files, path, QMF_AVI_OPEN_READ, &index, &db);
    if (r != 0) {
        // The index may exist although reading it failed, so it is deleted before the reason is
        // reported.
        if (index != nullptr) qmf_AviApi_DeleteAVIndex(index);
        return avidx_fail("read", r);
    }
    qmf_AviRecordFile* rf = nullptr;
    qmf_AviDb_GetRecordFile(db, &rf);
    uint32_t capacity = 0, used = 0, count = 0;
    uint16_t major = 0, minor = 0;
    qmf_AviRecordFile_GetHeader(rf, &capacity, &used, &major, &minor);
    std::printf("section capacity=%u used=%u version=%u minor=%u\n", capacity, used, major, minor);
    qmf_AviRecordFile_GetRecordCount(rf, &count);
    // i is the record's position, which the read calls want; id is the number stored with it,
    // which picks the details to print. Records with other ids get just their length line.
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t id = 0;
        uint32_t length = 0;
        qmf_AviRecordFile_GetRecordIds(rf, i, 1, &id);
        qmf_AviRecordFile_GetPayloadLength(rf, i, &length);
        // The library gives the payload's length; the header is added so that the line shows the
        // size of the whole record.
        std::printf("record %u length=%u\n", id, length + kQmfAviRecordHeaderSize);
        if (id == 1) {
            std::printf("record 1 creator=%u modifier=%u created=%u modified=%u flags=0x%08X area_capacity=%u "
                        "word20=%u root=%u serial=%u:%u\n",
                        avidx_u16(rf, i, 0), avidx_u16(rf, i, 2), avidx_u32(rf, i, 4), avidx_u32(rf, i, 8),
                        avidx_u32(rf, i, 12), avidx_u32(rf, i, 16), avidx_u32(rf, i, 20), avidx_u32(rf, i, 24),
                        avidx_u32(rf, i, 28), avidx_u32(rf, i, 32));
        } else if (id == 3) {
            std::printf("record 3 label_code=%u option=0x%08X pairs=%u\n", avidx_u16(rf, i, 0), avidx_u32(rf, i, 18),
                        avidx_u16(rf, i, 22));
        } else if (id == 6) {
            // The count at byte 12 sits just ahead of the file list, which starts at 14.
            uint16_t n = avidx_u16(rf, i, 12);
            std::printf("record 6 block_size=%u high_water=%u map=%u files=%u\n", avidx_u32(rf, i, 0),
                        avidx_u32(rf, i, 4), avidx_u32(rf, i, 8), n);
            avidx_file_entries(rf, i, 14, n, "record 6");
        } else if (id == 33) {
            uint16_t areas = avidx_u16(rf, i, 0);
            std::printf("record 33 areas=%u\n", areas);
            // The areas follow a 2-byte count and vary in size: a 20-byte head, then 16 bytes per
            // file. An area with 2 files takes 52 bytes, so the next one starts at 54. The step
            // below must use this area's own n.
            for (uint32_t a = 0, at = 2; a < areas; ++a) {
                uint16_t n = avidx_u16(rf, i, at + 18);
                std::printf("record 33 area %u block_size=%u high_water=%u map=%u files=%u\n", a + 1,
                            avidx_u32(rf, i, at + 6), avidx_u32(rf, i, at + 10), avidx_u32(rf, i, at + 14), n);
                avidx_file_entries(rf, i, at + 20, n, "record 33 area");
                at += 20 + 16u * n;
            }
        }
    }
    uint32_t blocks = 0;
    qmf_AviBlockFile* bf = nullptr;
    qmf_AviDb_GetEntryBlockFile(db, &bf);
    qmf_AviBlockFile_GetRecordCount(bf, &blocks);
    // Block numbers start at 1. This pass goes through the blocks by number, so it also prints
    // entries that no link list reaches; the tree after it follows the links.
    for (uint32_t b = 1; b <= blocks && r == 0; ++b) {
        uint32_t state = 0, chain = 0, subs = 0;
        r = qmf_AviDb_GetBlockState(db, b, &state);
        // A block in any other state is passed over. A failed state read comes here too, and the
        // loop's own condition then ends it.
        if (r != 0 || state != 1) continue;
        uint8_t kind = 0;
        qmf_AviEntryId parent = 0;
        r = qmf_AviEa_GetEntryKind(db, b, &kind);
        if (r == 0) r = qmf_AviEa_GetParentEntry(db, b, &parent);
        if (r == 0) r = qmf_AviDb_GetEntryBlockCount(db, b, &chain);
        if (r == 0) r = qmf_AviEa_GetSubRecordCount(db, b, &subs);
        std::vector<qmf_AviSubRecordInfo> info(subs);
        if (r == 0 && subs != 0) r = qmf_AviEa_GetSubRecordList(db, b, 0, subs, info.data());
        // Leaves before the line is printed, so an entry that cannot be read in full gives no
        // half-filled line.
        if (r != 0) break;
        std::printf("entry %u kind=%u parent=%u blocks=%u tags=", b, kind, parent, chain);
        for (uint32_t s = 0; s < subs; ++s) std::printf("%s%u", s == 0 ? "" : ",", info[s].tag);
        std::printf("\n");
        if (kind == kQmfAviExtensionEntryKind) avidx_dump_blocks(index, db, b);
    }
    qmf_AviEntryId root = 0;
    if (r == 0) r = qmf_AviDb_GetRootEntry(db, &root);
    // One more than the block count, so that an entry id indexes it directly: with 40 blocks, ids
    // 1 to 40 fit and slot 0 is unused.
    std::vector<bool> seen(blocks + 1u);
    if (r == 0) r = avidx_tree(db, root, seen);
    qmf_AviApi_DeleteAVIndex(index);
    return r == 0 ? 0 : avidx_fail("entry", r);
}

int avidx_fill(const std::string& path, uint32_t n, uint32_t bytes) {
    AvidxFiles files;
    files.folder = std::filesystem::path(path).parent_path().string();
    qmf_AviIndex* index = nullptr;
    qmf_AviDb* db = nullptr;
    uint32_t r = avidx_read(files, path, QMF_AVI_OPEN_UPDATE, &index, &db);
    qmf_AviEntryId root = 0;
    if (r == 0) r = qmf_AviDb_GetRootEntry(db, &root);
    std::vector<uint8_t> data(bytes);
    // A repeatable pattern cut to 8 bits: 7, 20, 33 and so on up to 254 at i = 19, then 267 wraps
    // to 11. Each entry gets the same bytes.
    for (uint32_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 13 + 7);
    // Stops at the first refusal, and the flush is then skipped. With n = 0 the index is just read
    // and flushed.
    for (uint32_t i = 0; i < n && r == 0; ++i) {
        qmf_AviEntryId e = 0, sub = 0;
        r = qmf_AviDb_CreateEntry(db, root, kAvidxFolderKind, 1, &e);
        // sub receives the new sub-record's place in the entry, which the insert needs.
        if (r == 0) r = qmf_AviEa_AppendSubRecord(db, e, kAvidxByteArrayTag, &sub);
        if (r == 0) r = qmf_AviEa_InsertSubRecordBytes(db, e, sub, 0, bytes, data.data());
    }
    if (r == 0) r = qmf_AviApi_Flush(index);
    if (index != nullptr) qmf_AviApi_DeleteAVIndex(index);
    return r == 0 ? 0 : avidx_fail("fill", r);
}

int avidx_find(const std::string& pattern) {
    uint32_t found = 0;
    qmf_AviFs_FileInfo info{};
    qmf_AviFs_FindHandle h = nullptr;
    uint32_t r = qmf_AviFs_FindFirstFile(pattern.c_str(), &found, &info, &h);
    // A result of 0 with found not 1 is the normal end of the list; a result other than 0 is a
    // failure, told apart after the close.
    while (r == 0 && found == 1) {
        std::printf("F %s %u %u %u %u\n", info.fileName, info.fileSizeHi, info.fileSizeLow, info.fileCreTime,
                    info.fileModTime);
        r = qmf_AviFs_FindNextFile(h, &found, &info);
    }
    // Closed before the result is looked at, so a failed search gives up its handle too, and
    // before h is used again for the folders.
    qmf_AviFs_FindClose(h);
    if (r != 0) return avidx_fail("find", r);
    char name[kQmfAviFsNameSize];
    r = qmf_AviFs_FindFirstDirectory(pattern.c_str(), &found, name, &h);
    while (r == 0 && found == 1) {
        std::printf("D %s\n", name);
        r = qmf_AviFs_FindNextDirectory(h, &found, name);
    }
    qmf_AviFs_FindClose(h);
    return r == 0 ? 0 : avidx_fail("find", r);
}

// A sub-folder of DIR with its files, gathered before the index is opened.
struct AvidxFound {
    std::string name;
    std::vector<qmf_AviFs_FileInfo> files;
};

// The files of a folder of the medium through the find view.
uint32_t avidx_files(const std::string& dir, std::vector<qmf_AviFs_FileInfo>* out) {
    uint32_t found = 0;
    qmf_AviFs_FileInfo info{};
    qmf_AviFs_FindHandle h = nullptr;
    uint32_t r = qmf_AviFs_FindFirstFile((dir + "/*").c_str(), &found, &info, &h);
    while (r == 0 && found == 1) {
        // Adds to what out already holds. After a failure the files found so far remain in it.
        out->push_back(info);
        r = qmf_AviFs_FindNextFile(h, &found, &info);
    }
    qmf_AviFs_FindClose(h);
    return r;
}

// A folder of stills below the top folder, one still per file, in creation-time order as
// the index's list order mode 1 keeps them.
uint32_t avidx_add_folder(qmf_AviIndex* index, qmf_AviEntryId top, const std::vector<qmf_AviFs_FileInfo>& files) {
    // The folder takes the earliest creation time among its files: 300, 100 and 200 give 100.
    // Starting from the largest value lets the first file replace it, and an empty folder gets 0
    // instead of that start value.
    uint32_t created = 0xFFFFFFFFu;
    for (const auto& f : files) created = f.fileCreTime < created ? f.fileCreTime : created;
    if (files.empty()) created = 0;
    qmf_AviEntryId folder = 0, e = 0;
    uint32_t r = qmf_AviApi_AppendFolderEntry(index, top, created, kQmfAviHoldsStills, 0, kQmfAviNoUserCode, 1, &folder);
    // The files go in as found, without sorting here: the order comes from the index, so list
    // order mode 1 must be set before this is called, as avidx_scan does.
    for (size_t i = 0; i < files.size() && r == 0; ++i)
        r = qmf_AviApi_AppendStillContentEntry(index, folder, files[i].fileModTime, 0, files[i].fileCreTime,
                                               files[i].fileModTime, 0, 0, kQmfAviNoUserCode, 1, &e);
    return r;
}

int avidx_scan(const std::string& path, const std::string& dir) {
    // DIR is read in full before FILE is touched, so a folder that cannot be read neither creates
    // nor changes an index.
    std::vector<qmf_AviFs_FileInfo> own;
    std::vector<AvidxFound> subs;
    uint32_t r = avidx_files(dir, &own), found = 0;
    char name[kQmfAviFsNameSize];
    qmf_AviFs_FindHandle h = nullptr;
    if (r == 0) r = qmf_AviFs_FindFirstDirectory((dir + "/*").c_str(), &found, name, &h);
    while (r == 0 && found == 1) {
        subs.push_back({name, {}});
        r = qmf_AviFs_FindNextDirectory(h, &found, name);
    }
    qmf_AviFs_FindClose(h);
    // One level deep: folders inside a sub-folder are not looked into. After a failure the
    // remaining passes do nothing.
    for (auto& s : subs)
        if (r == 0) r = avidx_files(dir + "/" + s.name, &s.files);
    if (r != 0) return avidx_fail("find", r);

    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        // avidx_new has reported its own failure, so just the status is returned. Its file is
        // closed by the time it returns, so the read below opens it afresh.
        if (avidx_new(path, 0, nullptr) != 0) return 1;
    }
    AvidxFiles files;
    files.folder = std::filesystem::path(path).parent_path().string();
    qmf_AviIndex* index = nullptr;
    qmf_AviDb* db = nullptr;
    r = avidx_read(files, path, QMF_AVI_OPEN_UPDATE, &index, &db);
    uint32_t mode = 0, count = 0;
    if (r == 0) r = qmf_AviApi_GetListOrderMode(index, &mode);
    // Must come before any still is appended, because the appends rely on this order.
    if (r == 0 && mode != 1) r = qmf_AviApi_SetListOrderMode(index, 1);
    qmf_AviEntryId root = 0, top = 0;
    if (r == 0) r = qmf_AviApi_GetRootEntry(index, &root);
    if (r == 0) r = qmf_AviApi_GetChildFolderCount(index, root, &count);
    // The root's first child folder is used again when there is one, and a new one is made only
    // when the root has none. Scanning again therefore adds to the same top folder, without
    // comparing with the stills already there.
    if (r == 0 && count != 0) r = qmf_AviApi_GetChildFolderList(index, root, 0, 1, &top);
    if (r == 0 && count == 0)
        r = qmf_AviApi_AppendFolderEntry(index, root, 0, kQmfAviHoldsFolders, 0, kQmfAviNoUserCode, 1, &top);
    // DIR's own files get a folder only if there are any, while each sub-folder gets one even when
    // empty.
    if (r == 0 && !own.empty()) r = avidx_add_folder(index, top, own);
    for (const auto& s : subs)
        if (r == 0) r = avidx_add_folder(index, top, s.files);
    if (r == 0) r = qmf_AviApi_Flush(index);
    if (index != nullptr) qmf_AviApi_DeleteAVIndex(index);
    return r == 0 ? 0 : avidx_fail("scan", r);
}

}  // namespace

int main(int argc, char** argv) {
    if (tool::help_asked(argc, argv)) return tool::help(avidx_usage_text);
    // These three parse the rest of the command line themselves, so they branch off before the
    // argument count, the path and the heap setup below.
    if (argc >= 2 && std::strcmp(argv[1], "acsr") == 0) return avidx_acsr(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "edit") == 0) return avidx_edit(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "dsc") == 0) return avidx_dsc(argc - 2, argv + 2);
    if (argc < 3) return avidx_usage();
    std::error_code ec;
    // Made absolute so that parent_path gives a real folder to look for further files in, even
    // when FILE is a bare name.
    std::string path = std::filesystem::absolute(argv[2], ec).lexically_normal().string();
    if (ec) return avidx_usage();
    // Kept as typed, so that messages show the user's own text and not the absolute path.
    s_avidx_file = argv[2];
    std::string command = argv[1];
    sys::use_host_paths();  // FILE and DIR name the host's files, not the camera's
    // The heap must be attached before the first library call. From here on each branch sets
    // status instead of returning, so that the detach at the end is reached.
    qmf_avi_HostHeap_Attach();
    // need_input reports a missing file itself, so the branches below just pass on kRefused.
    auto readable = [&] { return tool::need_input("avidx", argv[2]) == tool::kDone; };
    int status;
    uint32_t n = 0, bytes = 0;
    if (command == "new") status = avidx_new(path, argc - 3, argv + 3);
    // A file the command reads must be there: a missing one is named as such, not as the
    // library's input/output error.
    else if (command == "dump" && argc == 3) status = readable() ? avidx_dump(path) : tool::kRefused;
    else if (command == "blocks" && argc == 3) status = readable() ? avidx_blocks(path) : tool::kRefused;
    else if (command == "find" && argc == 3) status = avidx_find(path);
    else if (command == "scan" && argc == 4) {
        std::string dir = std::filesystem::absolute(argv[3], ec).lexically_normal().string();
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        // The folder scanned must be there: a missing one makes no index.
        if (ec) status = avidx_usage();
        else if (!std::filesystem::is_directory(dir, ec)) status = tool::refuse("avidx", argv[3], "no such folder");
        else status = avidx_scan(path, dir);
    }
    else if (command == "fill" && argc == 5 && avidx_number(argv[3], &n) && avidx_number(argv[4], &bytes))
        status = readable() ? avidx_fill(path, n, bytes) : tool::kRefused;
    else status = avidx_usage();
    qmf_avi_HostHeap_Detach();
    return status;
}
