// The accessor's debug console: "AVI AVI <command> ..." on the media core's "MON>" console,
// the still-camera monitor's "AVI" row handing the rest of the line to the table below.
// The commands call the accessor of the selected registry slot like any other client, in
// the console's thread; they only read and change state for diagnosis.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <strings.h>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/sdk/avi_sdk.h"
#include "mpr/utils/mon_lib.h"
#include "platform/prfile/prfile.h"

// One path buffer and one time shared by the commands: REG and TEST build paths here, while INFO,
// NEXT and PREV let the accessor write into it. Its contents last only until the next such use.
char CS_AviMon::m_fileAccessPath[100] = {};
CS_AviDateTime CS_AviMon::m_timeVal = {};

namespace {

// Passed to the accessor as the room for a path, so it follows the array if that is resized.
constexpr uint32_t kMonPathSize = sizeof CS_AviMon::m_fileAccessPath;
// These values are the accessor's category arguments and also indexes: the self-tests count from 0
// to 2 and look up their limits and labels by them. Renumbering one means reordering those tables.
constexpr uint32_t kMonCategoryDcf = 0;
constexpr uint32_t kMonCategoryM2ps = 1;
constexpr uint32_t kMonCategoryAvchd = 2;
constexpr uint32_t kMonListDate = 0;
constexpr uint32_t kMonListPlay = 1;
// The kind of owner id MODID changes: the modification owner's.
constexpr uint8_t kMonModOwnerKind = 3;
// A test content's thumbnail record: its size word (set by the accessor) and blank data.
constexpr uint32_t kMonThumbnailSize = 256;
// The self-tests' bounds.
constexpr uint32_t kMonTestPasses = 10000;
// Passes of test 1 between two flushes: 10000 passes give 100 flushes and reports.
constexpr uint32_t kMonTestReport = 100;
constexpr uint32_t kMonTestGroup = 6;
// The self-tests treat these as ceilings: test 1 deletes before it adds once a category has
// reached its limit, and test 3 stops adding to it.
constexpr uint32_t kMonDcfLimit = 4000;
constexpr uint32_t kMonMovieLimit = 10000;

void mon_line(const char* text) {
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

// ": Few argument(s).", a line break and the row's help; always 0.
int mon_few_args(const char* name) {
    MonLib::PutFewArgs();
    MonLib::PutCrLf();
    // The walk ends at the row with a null name, so the table must keep that row last. The help
    // comes from the row itself, which lets handlers pass argv[0] and hold no usage text.
    for (const MonCmdTbl* row = CS_AviMon::m_subCmdTable; row->name != nullptr; ++row) {
        if (strcasecmp(row->name, name) != 0) continue;
        mon_line(row->help);
        break;
    }
    return 0;
}

// Looks the accessor up afresh for each command, as the selected slot or its registration may have
// changed since the last one. A caller that gets null just returns 0, the message being out
// already.
CS_AviAcsr* mon_acsr() {
    CS_AviAcsr* acsr = CS_AviMon::GetRegistAcsr(CS_AviMon::GetCurrentId());
    if (acsr == nullptr) mon_line("CS_AviAcsr Object is not exist.");
    return acsr;
}

// A failed accessor call: "Error <operation>=[code]" in display mode; 0 for the command.
int mon_error(const char* operation, uint32_t code) {
    // Returning 0 from here lets a command print and fail in one statement. Helpers with a bool
    // result call it and then return false themselves.
    CS_AviMon::PrintError(operation, code);
    return 0;
}

// Numbers on the command line go through this, so counts, ids and durations are hexadecimal: "10"
// is 16 and "3E8" is 1000.
uint32_t mon_hex(const char* text) { return CS_AviStdlib::HexStrToValue(text); }

// Tests the half-open range from up to but not including to. The caller must have checked the
// length first, since the loop does not look for the end of the string.
bool mon_all_hex(const char* text, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (CS_AviStdlib::HexCharToValue(static_cast<unsigned char>(text[i])) < 0) return false;
    return true;
}

// DCF 0, M2PS 1, AVC 2, or -1.
int mon_category_of(const char* word) {
    if (strcasecmp(word, "DCF") == 0) return static_cast<int>(kMonCategoryDcf);
    if (strcasecmp(word, "M2PS") == 0) return static_cast<int>(kMonCategoryM2ps);
    if (strcasecmp(word, "AVC") == 0) return static_cast<int>(kMonCategoryAvchd);
    return -1;
}

// The same, the command's message printed for another word.
int mon_category(const char* word, const char* message) {
    const int category = mon_category_of(word);
    if (category < 0) MonLib::PutStr(message);
    return category;
}

// ORG 0 (the date list), PLAY 1 (the play list), or -1 after the message; a still is in the
// date list only.
int mon_list_kind(const char* word, uint32_t category) {
    if (strcasecmp(word, "ORG") == 0) return static_cast<int>(kMonListDate);
    // PLAY is refused for a still here, before any accessor call, and then falls through to the
    // message for stills. The same word with a movie category gives 1.
    if (strcasecmp(word, "PLAY") == 0 && category != kMonCategoryDcf) return static_cast<int>(kMonListPlay);
    mon_line(category == kMonCategoryDcf ? "DCF Folder Type is ORG Only" : "Folder Type is ORG/PLAY");
    return -1;
}

void mon_date_time(const CS_AviDateTime& t) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d(%d)", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.timeZone);
    MonLib::PutStr(text);
}

// The accessor's and the editor's date-times have one layout under two type names. The bytes are
// copied across, so the format is written in one place, and mon_time_line can take either type by
// overload.
void mon_date_time(const avi_DateTime& t) {
    CS_AviDateTime d{};
    static_assert(sizeof d == sizeof t);
    std::memcpy(&d, &t, sizeof d);
    mon_date_time(d);
}

void mon_dec_line(const char* label, uint32_t value) {
    MonLib::PutStr(label);
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

void mon_hex_line(const char* label, uint32_t value) {
    MonLib::PutStr(label);
    MonLib::PutHex(8, value);
    MonLib::PutCrLf();
}

void mon_text_line(const char* label, const char* text) {
    MonLib::PutStr(label);
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

template <typename DateTime>
void mon_time_line(const char* label, const DateTime& t) {
    MonLib::PutStr(label);
    mon_date_time(t);
    MonLib::PutCrLf();
}

void mon_position_line(const char* label, const CS_AviEntryPos& position) {
    MonLib::PutStr(label);
    // Written in hexadecimal because the commands read ids that way: the two numbers can be typed
    // back as the folder and content ids of INFO, NEXT or PREV.
    MonLib::PutHex(8, position.listNo);
    MonLib::PutStr(" ");
    MonLib::PutHex(8, position.contentNo);
    MonLib::PutCrLf();
}

// Flushes and backs up the index after an edit; 0 after the failure's print.
int mon_flush_backup(CS_AviAcsr* acsr) {
    // The flush comes first, and the backup is not tried when it fails. The result is 1 or 0 like
    // a command's, so a command can return it directly while loops compare it with 0.
    uint32_t r = acsr->FlushAVIndexFile();
    if (r != 0) return mon_error("Error FlushAVIndexFile", r);
    r = acsr->BackupAVIndexFile();
    if (r != 0) return mon_error("Error BackupAVIndexFile", r);
    return 1;
}

// The accessor's root and separator, where the commands' test contents live.
bool mon_root(CS_AviAcsr* acsr, char (&root)[17], char* separator) {
    uint32_t sep = 0;
    char folder[16] = {};
    // Each buffer goes in with its own size. The folder name is required by the call but dropped,
    // as the test paths carry their own folder names.
    const uint32_t r = acsr->GetAviFolderName(sizeof root, sizeof folder, root, &sep, folder);
    if (r != 0) {
        mon_error("Error GetAviFolderName", r);
        return false;
    }
    *separator = static_cast<char>(sep);
    return true;
}

// ---- the commands ---------------------------------------------------------------------------

int mon_flt(long argc, char** argv) {
    if (argc < 2) return mon_few_args(argv[0]);
    if (argc == 2) {
        if (strcasecmp(argv[1], "OFF") == 0) {
            CS_AviMon::m_DispFlg = 0;
            mon_line("DISPLAY MODE OFF!");
        } else if (strcasecmp(argv[1], "ON") == 0) {
            CS_AviMon::m_DispFlg = 1;
            mon_line("DISPLAY MODE ON!");
        } else {
            MonLib::PutCrLf();
        }
        return 1;
    }
    mon_line(CS_AviMon::m_DispFlg != 0 ? "DISPLAY MODE ON" : "DISPLAY MODE OFF");
    return 1;
}

int mon_api(long argc, char** argv) {
    // Without an ON or OFF word the command reports the current setting, where FLT prints its
    // help.
    if (argc == 2) {
        if (strcasecmp(argv[1], "OFF") == 0) {
            CS_AviMon::m_DispApiCall = 0;
            mon_line("API CALL DISPLAY OFF!");
        } else if (strcasecmp(argv[1], "ON") == 0) {
            CS_AviMon::m_DispApiCall = 1;
            mon_line("API CALL DISPLAY ON!");
        } else {
            MonLib::PutCrLf();
        }
        return 1;
    }
    mon_line(CS_AviMon::m_DispApiCall != 0 ? "API Call DISPLAY ON" : "API CALL DISPLAY OFF");
    return 1;
}

// major.minor.sub: byte 2 as one digit, bytes 1 and 0 as two each.
void mon_three_part_version(const char* label, uint32_t v) {
    MonLib::PutStr(label);
    // The bytes are printed as hexadecimal digits, so 0x00010203 reads 1.02.03.
    MonLib::PutHex(1, (v >> 16) & 0xFF);
    MonLib::PutStr(".");
    MonLib::PutHex(2, (v >> 8) & 0xFF);
    MonLib::PutStr(".");
    MonLib::PutHex(2, v & 0xFF);
    MonLib::PutCrLf();
}

int mon_ver(long, char**) {
    // Does not return: GetVersion is called on the class, so the versions can be shown with no
    // accessor registered.
    if (CS_AviMon::GetRegistAcsr(CS_AviMon::GetCurrentId()) == nullptr) mon_line("AVIndex Accesser is not exist.");
    uint32_t block = 0, sdk = 0, format = 0;
    CS_AviAcsr::GetVersion(&block, &sdk, &format);
    mon_three_part_version("AVI Block : ver.", block);
    MonLib::PutStr("AVI SDK     : ver.");
    const uint32_t b3 = sdk >> 24, b2 = (sdk >> 16) & 0xFF, b1 = (sdk >> 8) & 0xFF, b0 = sdk & 0xFF;
    if (b3 < 0x90) {
        MonLib::PutHex(1, b3);
        MonLib::PutStr(".");
        MonLib::PutHex(2, b2);
        MonLib::PutStr(".");
        MonLib::PutHex(2, b1);
        MonLib::PutStr(".");
        MonLib::PutHex(2, b0);
    } else {
        // A test build's version: its first byte after "0.", the last after "-".
        MonLib::PutStr("0.");
        MonLib::PutHex(2, b3);
        MonLib::PutStr(".");
        MonLib::PutHex(2, b2);
        MonLib::PutStr(".");
        MonLib::PutHex(2, b1);
        MonLib::PutStr("-");
        MonLib::PutHex(2, b0);
    }
    MonLib::PutCrLf();
    mon_three_part_version("AVI Format: ver.", format);
    return 1;
}

int mon_crea(long, char**) {
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    // The identifier's tail the console gives its indexes: the command names none.
    static const uint8_t kMonIdTail[4] = {};
    const uint32_t r = acsr->CreateAVIndex(kMonIdTail);
    if (r != 0) return mon_error("Error CreateAVIndex", r);
    CS_AviMon::PrintMsg("CreateAVIndex Success", 0, 0);
    return 1;
}

int mon_read(long argc, char** argv) {
    if (argc < 2) return mon_few_args(argv[0]);
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    uint32_t word = 0;
    // The word is an output the call asks for; the command does not show it.
    const uint32_t r = acsr->ReadAVIndexFile(1, &word);
    if (r != 0) return mon_error("Error ReadAVIndexFile", r);
    CS_AviMon::PrintMsg("ReadAVIndexFile Success", 0, 0);
    return 1;
}

int mon_rest(long, char**) {
    mon_line("Not Support");
    return 1;
}

int mon_close(long, char**) {
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    const uint32_t r = acsr->CloseAVIndexFile();
    if (r != 0) return mon_error("Error CloseAVIndexFile", r);
    CS_AviMon::PrintMsg("CloseAVIndexFile Success", 0, 0);
    return 1;
}

// ---- REG -----------------------------------------------------------------------------------

// The still's record the accessor takes: its width and height.
struct MonStillRecord {
    // The order and width of these two fields are a contract: RegisterStill copies the record's
    // first 8 bytes and takes the first word as width, the second as height.
    uint32_t width;
    uint32_t height;
};
// The test contents' paths, into CS_AviMon::m_fileAccessPath.
void mon_still_path(const char* root, char separator, unsigned long fileNo) {
    // With separator '/' and file number 7 the path is the root followed by
    // /DCIM/101VXDCF/DSC00007.JPG. Five digits are a minimum, so 100000 prints in full with six.
    std::snprintf(CS_AviMon::m_fileAccessPath, kMonPathSize, "%s%cDCIM%c101VXDCF%cDSC%05lu.JPG", root, separator,
                  separator, separator, fileNo);
}
void mon_movie_path(const char* root, char separator, unsigned long fileNo) {
    std::snprintf(CS_AviMon::m_fileAccessPath, kMonPathSize, "%s%cMP_ROOT%c101PNV01%cM2U%05lu.MPG", root, separator,
                  separator, separator, fileNo);
}

// The still at CS_AviMon::m_fileAccessPath registered with a blank thumbnail; its ids
// {date, content}; false after the failure's print.
bool mon_register_still(CS_AviAcsr* acsr, const MonStillRecord& still, const CS_AviDateTime times[2],
                        uint32_t ids[2]) {
    uint32_t entry = 0;
    uint8_t created = 0;
    // The file must already be on the medium: the registration looks it up for its size and times
    // and fails with INT_ERCD_REG_INVALID_FILE when it is missing.
    uint32_t r = acsr->RegisterDCFContent(&still, CS_AviMon::m_fileAccessPath, times, &entry, ids, &created);
    if (r != 0) {
        mon_error("Error RegisterDCFContent", r);
        return false;
    }
    uint8_t thumbnail[kMonThumbnailSize] = {};
    // The registration filled ids with the date folder's number and then the content's, the order
    // CS_AviEntryPos takes. The thumbnail can therefore only be set after a successful
    // registration.
    const CS_AviEntryPos at{ids[0], ids[1]};
    r = acsr->SetBasicThumbnailData(kMonCategoryDcf, &at, sizeof thumbnail, thumbnail);
    if (r != 0) {
        mon_error("Error SetBasicThumbnailData", r);
        return false;
    }
    return true;
}

// The M2PS movie at CS_AviMon::m_fileAccessPath, its continue value its last-part flag.
bool mon_register_m2ps(CS_AviAcsr* acsr, uint32_t durationMs, uint32_t seamless, uint32_t continued,
                       const CS_AviDateTime times[2], uint32_t ids[2]) {
    // Zeroed so that fields the command has no word for go in as 0 and not as stack contents.
    CS_AviM2psContentRecord record{};
    record.durationMs = durationMs;
    record.seamless = seamless;
    uint32_t entry = 0, parts = 0;
    uint8_t created = 0, appended = 0;
    const uint32_t r = acsr->RegisterM2PSContent(&record, CS_AviMon::m_fileAccessPath, times,
                                                 static_cast<uint8_t>(continued != 0), &entry, ids, &created, &parts,
                                                 &appended);
    if (r != 0) mon_error("Error RegisterM2PSContent", r);
    return r == 0;
}

// An AVCHD clip (no file) as item itemIndex of MPLS entry 0.
bool mon_register_clip(CS_AviAcsr* acsr, uint32_t durationMs, uint32_t itemIndex, const CS_AviDateTime times[2],
                       uint32_t ids[2]) {
    CS_AviAvchdContentRecord record{};
    record.durationMs = durationMs;
    // The position within the MPLS entry is the caller's to choose. REG counts it up from 0 for
    // each clip of a command, while the self-tests pass 0 every time.
    record.itemIndex = itemIndex;
    uint32_t entry = 0, mark = 0;
    uint8_t created = 0;
    const uint32_t r = acsr->RegisterAVCHDContent(&record, times, &entry, ids, &created, &mark);
    if (r != 0) mon_error("RegisterAVCHDContent Error", r);
    return r == 0;
}

struct MonWord {
    const char* word;
    uint32_t code;
};

bool mon_lookup(const MonWord* table, size_t n, const char* word, uint32_t* code) {
    // The first row that matches wins, letter case ignored. When none does, *code is left alone,
    // so a caller wanting a default must set it afterwards.
    for (size_t i = 0; i < n; ++i) {
        if (strcasecmp(table[i].word, word) == 0) {
            *code = table[i].code;
            return true;
        }
    }
    return false;
}

// The movie words of a REG line. The accessor's movie records carry no fields of their own
// for the video system, quality, aspect and audio (they are words of a set definition's
// profile row): the words are checked and not passed on.
struct MonMovieWords {
    uint32_t videoSystem, quality, aspect, audio, duration, seamless, continued;
};

bool mon_movie_words(uint32_t category, char** w, MonMovieWords* m) {
    static const MonWord kVideo[] = {{"NTSC", 0}, {"PAL", 1}};
    static const MonWord kM2psQuality[] = {{"LP", 0}, {"SP", 1}, {"HQ", 2}, {"FS", 5}, {"FH", 6}, {"FX", 7}};
    static const MonWord kAvcQuality[] = {{"SP", 0}, {"LP", 1}, {"HQ", 2}, {"FS", 5}, {"FH", 6}, {"FX", 7}};
    static const MonWord kAspect[] = {{"4:3", 0}, {"16:9", 1}};
    static const MonWord kAudio[] = {{"2", 3}, {"5.1", 4}};
    if (!mon_lookup(kVideo, 2, w[0], &m->videoSystem)) {
        mon_line("VideoType is NTSC/PAL .");
        return false;
    }
    // The two tables must stay the same length, as one count, 6, serves both in the lookup below.
    const MonWord* quality = category == kMonCategoryM2ps ? kM2psQuality : kAvcQuality;
    if (!mon_lookup(quality, 6, w[1], &m->quality)) {
        mon_line("Quarity is XP/HQ/HQ+/SP/LP .");
        return false;
    }
    // An aspect or audio word of another form keeps the first code.
    if (!mon_lookup(kAspect, 2, w[2], &m->aspect)) m->aspect = 0;
    if (!mon_lookup(kAudio, 2, w[3], &m->audio)) m->audio = 3;
    // Hexadecimal milliseconds: "3E8" asks for one second.
    m->duration = mon_hex(w[4]);
    m->seamless = mon_hex(w[5]);
    m->continued = mon_hex(w[6]);
    return true;
}

int mon_reg(long argc, char** argv) {
    if (argc < 4) return mon_few_args(argv[0]);
    const int category = mon_category_of(argv[2]);
    if (category < 0) {
        mon_line("Codec Type is DCF/M2PS/AVC .");
        return 0;
    }
    // A count of 0 passes every check and registers nothing, yet the command still reads the index
    // first.
    const uint32_t count = mon_hex(argv[1]);
    // Typed in hexadecimal but written into the path in decimal: "1F" is 31 and names
    // DSC00031.JPG. To reach DSC00010.JPG the word has to be "A".
    const uint32_t firstFile = mon_hex(argv[3]);
    MonStillRecord still{};
    MonMovieWords movie{};
    if (category == static_cast<int>(kMonCategoryDcf)) {
        // The first test covered the words common to both forms. A still adds width and height as
        // argv[4] and argv[5], hence 6.
        if (argc < 6) return mon_few_args(argv[0]);
        still.width = mon_hex(argv[4]);
        still.height = mon_hex(argv[5]);
    } else {
        // A movie adds seven words, argv[4] to argv[10], which mon_movie_words reads as w[0] to
        // w[6] without a count of its own. This test is what keeps it inside the line.
        if (argc < 11) return mon_few_args(argv[0]);
        if (!mon_movie_words(static_cast<uint32_t>(category), argv + 4, &movie)) return 0;
    }
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    uint32_t word = 0;
    // Registration works on the open index, so it is read before the loop and once for the whole
    // command.
    uint32_t r = acsr->ReadAVIndexFile(1, &word);
    if (r != 0) {
        mon_line("Read AV Index File Error.");
        return 0;
    }
    char root[17] = {};
    char separator = '/';
    if (!mon_root(acsr, root, &separator)) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned long fileNo = firstFile + i;
        // Taken anew for each content, so the contents of one command carry the times at which
        // they were made. Creation and modification get the same value.
        r = CS_AviTime::GetCurrentDateTime(&CS_AviMon::m_timeVal);
        if (r != 0) return mon_error("Error GetLocalTimeAndTz", r);
        const CS_AviDateTime times[2] = {CS_AviMon::m_timeVal, CS_AviMon::m_timeVal};
        uint32_t ids[2] = {};
        bool done = false;
        if (category == static_cast<int>(kMonCategoryDcf)) {
            mon_still_path(root, separator, fileNo);
            done = mon_register_still(acsr, still, times, ids);
        } else if (category == static_cast<int>(kMonCategoryM2ps)) {
            mon_movie_path(root, separator, fileNo);
            done = mon_register_m2ps(acsr, movie.duration, movie.seamless, movie.continued, times, ids);
        } else {
            // A clip has no file: the command's clips go one after the other into MPLS entry 0.
            done = mon_register_clip(acsr, movie.duration, i, times, ids);
        }
        if (!done) return 0;
        // Flushing inside the loop stores each content before the next is tried: if the fourth
        // fails, the first three are already in the file and its backup.
        if (mon_flush_backup(acsr) == 0) return 0;
    }
    return 1;
}

// ---- INFO, NEXT, PREV, DATE ------------------------------------------------------------------

int mon_info(long argc, char** argv) {
    if (argc < 6) return mon_few_args(argv[0]);
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    const int word = mon_category_of(argv[2]);
    if (word < 0) {
        mon_text_line("Invalid Content Type. = ", argv[2]);
        return 0;
    }
    const uint32_t category = static_cast<uint32_t>(word);
    const int listKind = mon_list_kind(argv[1], category);
    if (listKind < 0) return 0;
    // Typed as folder id then content id, the order CS_AviEntryPos holds them in.
    const CS_AviEntryPos at{mon_hex(argv[3]), mon_hex(argv[4])};
    const uint32_t divided = mon_hex(argv[5]);
    MonLib::PutStr("EntryID : ");
    MonLib::PutHex(8, at.listNo);
    MonLib::PutStr(" ");
    MonLib::PutHex(8, at.contentNo);
    MonLib::PutStr(" ");
    MonLib::PutHex(8, divided);
    MonLib::PutCrLf();
    char* path = CS_AviMon::m_fileAccessPath;
    uint32_t r = 0;
    if (category == kMonCategoryDcf) {
        avi_DcfAttributeRecord record{};
        uint32_t state = 0, readOnly = 0;
        r = acsr->GetDCFContentAttribute(&at, kMonPathSize, 0, path, &record, &state, &readOnly);
        if (r != 0) return mon_error("Error GetDCFContentAttribute", r);
        mon_text_line("  AccessPath : ", path);
        mon_dec_line("  FileSize : ", static_cast<uint32_t>(record.size));
        mon_text_line("  ValidFlag : ", record.profileWords[0] != 0 ? "true" : "false");
        MonLib::PutStr("  Width/Height : ");
        MonLib::PutDec(record.profileWords[1]);
        MonLib::PutStr("/");
        MonLib::PutDec(record.profileWords[2]);
        MonLib::PutCrLf();
        mon_time_line("  ContCreTime : ", record.created);
        mon_time_line("  ContModTime : ", record.modified);
    } else if (category == kMonCategoryM2ps) {
        avi_M2psAttributeRecord record{};
        uint8_t hasMembers = 0;
        uint32_t members = 0;
        r = acsr->GetM2PSContentAttribute(static_cast<uint32_t>(listKind), &at, kMonPathSize, 0, path, &record,
                                          &hasMembers, &members, nullptr, nullptr);
        if (r != 0) return mon_error("Error GetM2PSContentAttribute", r);
        mon_text_line("  AccessPath : ", path);
        mon_dec_line("  FileSize : ", static_cast<uint32_t>(record.size));
        mon_text_line("  ValidFlag : ", record.profileWords[0] != 0 ? "true" : "false");
        MonLib::PutStr("  Width/Height : ");
        MonLib::PutDec(record.profileWords[1]);
        MonLib::PutStr("/");
        MonLib::PutDec(record.profileWords[2]);
        MonLib::PutCrLf();
        mon_time_line("  ContCreTime : ", record.created);
        mon_time_line("  ContModTime : ", record.modified);
        mon_dec_line("  Duration : ", record.duration);
    } else {
        avi_AvchdAttribute record{};
        static_assert(sizeof record == 56);
        uint32_t mark = 0;
        r = acsr->GetAVCHDContentAttribute(static_cast<uint32_t>(listKind), &at, &mark, &record);
        if (r != 0) return mon_error("Error GetAVCHDContentAttribute", r);
        mon_text_line("  ValidFlag : ", record.summary.profileValid != 0 ? "true" : "false");
        MonLib::PutStr("  Width/Height : ");
        MonLib::PutDec(record.summary.width);
        MonLib::PutStr("/");
        MonLib::PutDec(record.summary.height);
        MonLib::PutCrLf();
        mon_time_line("  ContCreTime : ", record.summary.creationDate);
        mon_time_line("  ContModTime : ", record.summary.modificationDate);
        mon_dec_line("  Duration : ", record.summary.durationMs);
        mon_hex_line("  MarkId : ", mark);
        // A clip has no file of its own, so there is no access path to ask for and the AVCHD
        // branch ends the command here.
        return 1;
    }
    // The path, the 90 kHz duration and the part count of the content (or of its part).
    uint32_t durationMs = 0, members = 0;
    uint64_t duration90k = 0;
    // A second query, because this one takes the divided id: it can describe one part, where the
    // attributes above belong to the whole content. It also overwrites the path printed earlier.
    r = acsr->GetAccessPath(category, static_cast<uint32_t>(listKind), &at, divided, kMonPathSize, 0, path,
                            &durationMs, &duration90k, &members, nullptr, nullptr);
    if (r != 0) return mon_error("Error GetAccessPath", r);
    if (category == kMonCategoryM2ps) mon_dec_line("  Duration90kHz : ", static_cast<uint32_t>(duration90k));
    mon_dec_line("  Divided Count : ", members);
    return 1;
}

int mon_step(long argc, char** argv, bool back) {
    if (argc < 5) return mon_few_args(argv[0]);
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    const int word = mon_category(argv[2], "Type is DCF/M2PS/AVC\n");
    if (word < 0) return 0;
    const uint32_t category = static_cast<uint32_t>(word);
    const int listKind = mon_list_kind(argv[1], category);
    if (listKind < 0) return 0;
    const CS_AviEntryPos at{mon_hex(argv[3]), mon_hex(argv[4])};
    uint8_t exists = 0;
    CS_AviEntryPos next{};
    uint32_t duration = 0;
    uint32_t r = 0;
    // Clips are stepped through by entry id and mark, stills and M2PS movies by access path. That
    // is why the two branches call different pairs of methods and print different fields.
    if (category == kMonCategoryAvchd) {
        uint32_t mark = 0;
        r = back ? acsr->GetPrevMprEntryId(static_cast<uint32_t>(listKind), &at, &exists, &mark, &next, &duration)
                 : acsr->GetNextMprEntryId(static_cast<uint32_t>(listKind), &at, &exists, &mark, &next, &duration);
        if (r != 0) return mon_error(back ? "Error GetPrevMprEntryId" : "Error GetNextMprEntryId", r);
        mon_line(exists != 0 ? (back ? "  Prev Exist." : "  Next Exist.") : (back ? "  Prev Not Exist." : "  Next Not Exist."));
        // Having no neighbour is an answer and not a failure, so the command reports success. It
        // must stop here, since the outputs describe a neighbour that is not there.
        if (exists == 0) return 1;
        mon_position_line(back ? "  PrevEntryID : " : "  NextEntryID : ", next);
        mon_dec_line("  Duration : ", duration);
        mon_hex_line("  MarkId : ", mark);
        return 1;
    }
    uint32_t fileIndex = 0, members = 0;
    char* path = CS_AviMon::m_fileAccessPath;
    r = back ? acsr->GetPrevAccessPath(category, static_cast<uint32_t>(listKind), &at, 0, kMonPathSize, 0, &exists, path,
                                       &next, &fileIndex, &members, &duration, nullptr, nullptr)
             : acsr->GetNextAccessPath(category, static_cast<uint32_t>(listKind), &at, 0, kMonPathSize, 0, &exists, path,
                                       &next, &fileIndex, &members, &duration, nullptr, nullptr);
    if (r != 0) return mon_error(back ? "Error GetPrevAccessPath" : "Error GetNextAccessPath", r);
    mon_line(exists != 0 ? (back ? "  Prev Exist." : "  Next Exist.") : (back ? "  Prev Not Exist." : "  Next Not Exist."));
    if (exists == 0) return 1;
    mon_text_line(back ? "  PrevAccessPath : " : "  NextAccessPath : ", path);
    mon_position_line(back ? "  PrevEntryID : " : "  NextEntryID : ", next);
    mon_dec_line("  DividedCount : ", members);
    mon_dec_line("  Duration : ", duration);
    return 1;
}

int mon_next(long argc, char** argv) { return mon_step(argc, argv, false); }
int mon_prev(long argc, char** argv) { return mon_step(argc, argv, true); }

int mon_date(long argc, char** argv) {
    if (argc < 3) return mon_few_args(argv[0]);
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    const int category = mon_category(argv[1], "Type is M2PS/AVC\n");
    if (category < 0) return 0;
    const uint32_t date = mon_hex(argv[2]);
    uint32_t count = 0;
    uint32_t r = acsr->GetDateContentsCount(static_cast<uint32_t>(category), date, &count);
    if (r != 0) return mon_error("Error GetDateContentsCount", r);
    mon_dec_line("  ContentCount : ", count);
    uint32_t duration = 0, referred = 0;
    // The range runs from content 1 over the count just read, so the sum covers the whole date.
    // This is why the count is fetched first.
    r = acsr->GetDateDurationTime(static_cast<uint32_t>(category), kMonListDate, date, 1, count, &duration, &referred);
    if (r != 0) return mon_error("Error GetDateDurationTime", r);
    mon_dec_line("  DurationTime : ", duration);
    MonLib::PutStr("  (ReferedContentCount: ");
    MonLib::PutDec(referred);
    mon_line(")");
    CS_AviDateTime first{};
    r = acsr->GetDateFirstCreationTime(static_cast<uint32_t>(category), date, &first);
    if (r != 0) return mon_error("Error GetDateFirstCreationTime", r);
    mon_time_line("  Date : ", first);
    return 1;
}

// ---- PLADD, DUMP, TIME -----------------------------------------------------------------------

int mon_pladd(long argc, char** argv) {
    if (argc < 6) return mon_few_args(argv[0]);
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    const int category = mon_category(argv[2], "Type is M2PS/AVC\n");
    if (category < 0) return 0;
    // Hexadecimal like the rest: "10" repeats the edit 16 times.
    const uint32_t times = mon_hex(argv[1]);
    const CS_AviEntryPos content{mon_hex(argv[3]), mon_hex(argv[4])};
    const bool insert = strcasecmp(argv[5], "insert") == 0;
    const bool move = strcasecmp(argv[5], "move") == 0;
    if (!insert && !move && strcasecmp(argv[5], "remove") != 0) {
        MonLib::PutStr("Mode is insert/remove/move\n");
        return 0;
    }
    // Insert and move need a destination as well, argv[6] and argv[7], so the line must have 8
    // words. Remove does with 6, and its target stays zero and unused.
    if ((insert || move) && argc < 8) return mon_few_args(argv[0]);
    const CS_AviEntryPos target = insert || move ? CS_AviEntryPos{mon_hex(argv[6]), mon_hex(argv[7])} : CS_AviEntryPos{};
    const uint32_t c = static_cast<uint32_t>(category);
    // Each round is a complete edit of its own: begin with the mode, name the one content, run,
    // end, then flush. A failure in the third round leaves the first two already stored and backed
    // up.
    for (uint32_t i = 0; i < times; ++i) {
        uint32_t r = insert ? acsr->BeginPlayListEditForInsertList(c, &target)
                     : move ? acsr->BeginPlayListEditForMoveList(c, &target)
                            : acsr->BeginPlayListEditForRemoveList(c);
        if (r != 0)
            return mon_error(insert ? "Error BeginPlayListEditForInsertList"
                             : move ? "Error BeginPlayListEditForMoveList"
                                    : "Error BeginPlayListEditForRemoveList",
                             r);
        // The edit must have been begun before its contents are named, and they must be named
        // before it runs. The assignment inside the test keeps the failing call's code in r for
        // the message.
        if ((r = acsr->SetPlayListEditTargetContents(1, &content)) != 0)
            return mon_error("Error SetPlayListEditTargetContents", r);
        uint32_t done = 0, visited = 0;
        if ((r = acsr->RunPlayListEdit(1, &done, &visited)) != 0) return mon_error("Error RunPlayListEdit", r);
        if ((r = acsr->EndPlayListEdit()) != 0) return mon_error("Error EndPlayListEdit", r);
        if (mon_flush_backup(acsr) == 0) return 0;
    }
    return 1;
}

int mon_dump(long, char**) { return static_cast<int>(CS_AviAcsrMgr::DumpAll()); }

// Reads the listed places without looking for the end of the text, so the caller has to know the
// string is long enough.
bool mon_digits(const char* text, std::initializer_list<int> places) {
    for (int at : places)
        if (text[at] < '0' || text[at] > '9') return false;
    return true;
}

// Expects two characters already known to be digits: "07" gives 0 * 10 + 7 = 7.
int mon_two(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

int mon_time(long argc, char** argv) {
    if (argc < 2) return mon_few_args(argv[0]);
    // The console splits the line at the space, so the date and the time arrive as two words. The
    // exact lengths, 10 and 8, also make every index used below valid.
    if (argc >= 3 && std::strlen(argv[1]) == 10 && std::strlen(argv[2]) == 8) {
        const char* d = argv[1];
        const char* t = argv[2];
        // The places left out, 4 and 7 in the date and 2 and 5 in the time, are the separators.
        // They are not checked, so 2006-05-05 works as well as 2006/05/05. Other text ends the
        // command without a message.
        if (!mon_digits(d, {0, 1, 2, 3, 5, 6, 8, 9}) || !mon_digits(t, {0, 1, 3, 4, 6, 7})) return 1;
        CS_AviDateTime& v = CS_AviMon::m_timeVal;
        // For 2006/05/05 this is 20 * 100 + 6 = 2006, and the month and day start at places 5 and
        // 8. The time zone is not on the line, so m_timeVal keeps the one it had.
        v.year = static_cast<uint16_t>(mon_two(d) * 100 + mon_two(d + 2));
        v.month = static_cast<uint8_t>(mon_two(d + 5));
        v.day = static_cast<uint8_t>(mon_two(d + 8));
        v.hour = static_cast<uint8_t>(mon_two(t));
        v.minute = static_cast<uint8_t>(mon_two(t + 3));
        v.second = static_cast<uint8_t>(mon_two(t + 6));
        avi_DateTime record{};
        std::memcpy(&record, &v, sizeof record);
        uint32_t seconds = 0, outside = 0;
        if (avi_lib_DateTimeToSec(&record, &seconds, &outside) != 0) return 1;  // not a date
        MonLib::PutStr("Time=");
        mon_date_time(v);
        MonLib::PutStr(" AVITime=");
        MonLib::PutHex(8, seconds);
        MonLib::PutCrLf();
        return 1;
    }
    // Exactly eight digits are asked for, so a small value needs its leading zeros: "000000FF" is
    // converted, "FF" prints nothing.
    if (argc == 2 && std::strlen(argv[1]) == 8 && mon_all_hex(argv[1], 0, 8)) {
        const uint32_t seconds = mon_hex(argv[1]);
        avi_DateTime record{};
        avi_lib_SecToDateTime(seconds, 0, &record);
        std::memcpy(&CS_AviMon::m_timeVal, &record, sizeof record);
        MonLib::PutStr("AVITime=");
        MonLib::PutHex(8, seconds);
        MonLib::PutStr(" Time=");
        mon_date_time(CS_AviMon::m_timeVal);
        MonLib::PutCrLf();
    }
    return 1;
}

// ---- TEST ------------------------------------------------------------------------------------

void mon_query_info(CS_AviAcsr* acsr) {
    avi_QueryInfo info{};
    uint8_t has = 0;
    // A failure is printed and no more. The self-test that calls this goes on, as the record is
    // shown for information and steers nothing.
    const uint32_t r = acsr->GetQueryInfo(&has, &info);
    if (r != 0) {
        mon_error("Error GetQueryInfo", r);
        return;
    }
    mon_line("----------------------------------------");
    mon_line("Flash:");
    // The query-info record's words, in the order the editor's record gives them.
    constexpr int kAvchd = 0, kM2ps = 1, kDcf = 2, kAvchdPlayList = 12, kM2psPlayList = 13;
    // The content counts sit in the reverse of the category order, AVCHD at 0 and DCF at 2, so a
    // category number must not be used as an index here. The play list counts are the last two of
    // the record's words.
    mon_dec_line("Has QueryInfo : ", has);
    mon_dec_line("AVCHD ContentCount : ", info.words[kAvchd]);
    mon_dec_line("M2PS ContentCount : ", info.words[kM2ps]);
    mon_dec_line("DCF ContentCount : ", info.words[kDcf]);
    mon_dec_line("AVCHD PL ContentCount : ", info.words[kAvchdPlayList]);
    mon_dec_line("M2PS PL ContentCount : ", info.words[kM2psPlayList]);
}

// The file-interface test on "hard:/hoge" and "hard:/hoge/hoge", each result printed.
int mon_file_if_test() {
    static const char kFolder[] = "hard:/hoge";
    static const char kFile[] = "hard:/hoge/hoge";
    // Allocated without exceptions, so a shortage shows as null and ends the test with 0. From
    // here on the function has one way out, past the delete.
    CS_AviFindInfo* find = new (std::nothrow) CS_AviFindInfo{};
    if (find == nullptr) return 0;
    // The first two lookups run before Mkdir and Open, as their labels say nothing is there yet.
    // Reordering the steps would leave labels that do not fit their results. No step stops the
    // test when it fails.
    CS_AviMon::PrintError("CS_AviFileIf::FindFirst For Not Exist Directory", CS_AviFileIf::FindFirst(kFolder, find));
    CS_AviMon::PrintError("CS_AviFileIf::FindFirst For Not Exist File", CS_AviFileIf::FindFirst(kFile, find));
    CS_AviMon::PrintError("CS_AviFileIf::Mkdir Result", CS_AviFileIf::Mkdir(kFolder));
    CS_AviMon::PrintError("CS_AviFileIf::FindFirst For Exist Directory", CS_AviFileIf::FindFirst(kFolder, find));
    void* handle = nullptr;
    const uint32_t opened = CS_AviFileIf::Open(kFile, 3, &handle);
    CS_AviMon::PrintError("CS_AviFileIf::Open Result", opened);
    if (opened == 0) {
        // A close that fails with 0 as its second argument is tried once more with 1, and that
        // result is printed under the same label.
        uint32_t r = CS_AviFileIf::Close(handle, 0);
        CS_AviMon::PrintError("CS_AviFileIf::Close Result", r);
        if (r != 0) CS_AviMon::PrintError("CS_AviFileIf::Close Result", CS_AviFileIf::Close(handle, 1));
    }
    CS_AviMon::PrintError("CS_AviFileIf::FindFirst For Exist File", CS_AviFileIf::FindFirst(kFile, find));
    delete find;
    return 1;
}

// Registers one test content of the category on the day, with its thumbnail for a still
// and the play list for a movie; false after the failure's print.
bool mon_test_register(CS_AviAcsr* acsr, uint32_t category, const char* root, char separator, uint8_t day) {
    // Noon on the given day of January 2006, with time zone 0. The fixed month lets the tests
    // choose the date folder through the day alone.
    CS_AviDateTime when{0, 2006, 1, day, 12, 0, 0};
    const CS_AviDateTime times[2] = {when, when};
    uint32_t ids[2] = {};
    if (category == kMonCategoryDcf) {
        // The tests use file number 1 for every still, so a single file, DSC00001.JPG, has to be
        // on the medium for any number of registrations.
        mon_still_path(root, separator, 1);
        return mon_register_still(acsr, MonStillRecord{640, 480}, times, ids);
    }
    if (category == kMonCategoryM2ps) {
        mon_movie_path(root, separator, 1);
        if (!mon_register_m2ps(acsr, 1000, 0, 0, times, ids)) return false;
    } else if (!mon_register_clip(acsr, 1000, 0, times, ids)) {
        return false;
    }
    // The movie into play list 1, in front.
    uint32_t r = 0;
    const CS_AviEntryPos target{1, 1};
    // Built from the ids the registration has just returned, so the movie inserted is the one made
    // above, wherever in the list it was filed.
    const CS_AviEntryPos content{ids[0], ids[1]};
    uint32_t done = 0, visited = 0;
    // The four steps stop at the first failure, and r then holds that step's code. The message is
    // the same for all four, so the code is what tells them apart.
    if ((r = acsr->BeginPlayListEditForInsertList(category, &target)) != 0 ||
        (r = acsr->SetPlayListEditTargetContents(1, &content)) != 0 ||
        (r = acsr->RunPlayListEdit(1, &done, &visited)) != 0 || (r = acsr->EndPlayListEdit()) != 0) {
        mon_error("Error PlayListEdit", r);
        return false;
    }
    return true;
}

// Deletes the oldest contents of the category, date by date, up to the count; the number
// deleted, or -1 after a failure's print.
long mon_test_delete_oldest(CS_AviAcsr* acsr, uint32_t category, uint32_t count) {
    uint32_t removed = 0;
    // The overload with an output count: its second argument is the end to start from, 0 for the
    // oldest. The overload DEL uses takes the number of positions in that place.
    const uint32_t r = acsr->RemoveRegisteredContents(category, 0, count, &removed);
    if (r != 0) {
        mon_error("Error RemoveRegisteredContents", r);
        return -1;
    }
    // Removing nothing gives 0, which is apart from the failure value -1. The callers rely on the
    // difference.
    return static_cast<long>(removed);
}

int mon_test1(CS_AviAcsr* acsr, const char* root, char separator) {
    mon_line("Test 1 Start");
    static const uint32_t kLimits[3] = {kMonDcfLimit, kMonMovieLimit, kMonMovieLimit};
    for (uint32_t pass = 1; pass <= kMonTestPasses; ++pass) {
        for (uint32_t category = 0; category < 3; ++category) {
            uint32_t count = 0;
            // Room is made before adding, so a category stays at its limit: with 4000 stills one
            // is deleted, leaving 3999, and the registration below brings it back to 4000. If the
            // count cannot be read, the deletion is skipped.
            if (acsr->GetContentCount(category, &count) == 0 && count >= kLimits[category] &&
                mon_test_delete_oldest(acsr, category, 1) < 0)
                return 0;
            // Spreads the contents over days 1 to 30: pass 1 gives day 2, pass 29 day 30, and pass
            // 30 day 1.
            if (!mon_test_register(acsr, category, root, separator, static_cast<uint8_t>(pass % 30 + 1))) return 0;
        }
        // Between reports the changes are not flushed, so a failure in pass 150 leaves the
        // contents of passes 101 to 149 without a flush from this test.
        if (pass % kMonTestReport != 0) continue;
        if (mon_flush_backup(acsr) == 0) return 0;
        char text[32];
        std::snprintf(text, sizeof text, " +[%u/10000]", pass);
        mon_line(text);
        mon_query_info(acsr);
    }
    mon_line("Test 1 End");
    return 1;
}

int mon_test3(CS_AviAcsr* acsr, const char* root, char separator) {
    static const uint32_t kLimits[3] = {kMonDcfLimit, kMonMovieLimit, kMonMovieLimit};
    for (uint32_t category = 0; category < 3; ++category) {
        for (uint32_t i = 0; i < kMonTestGroup; ++i) {
            uint32_t count = 0;
            // A full category ends its own group of six and not the test; the next category still
            // gets its turn.
            if (acsr->GetContentCount(category, &count) == 0 && count >= kLimits[category]) break;
            // Days 1 to 6, so a whole group falls on six different dates.
            if (!mon_test_register(acsr, category, root, separator, static_cast<uint8_t>(i + 1))) return 0;
        }
    }
    return mon_flush_backup(acsr);
}

int mon_test4(CS_AviAcsr* acsr) {
    static const char* const kLabels[3] = {" DCF -[%ld]", " M2PS -[%ld]", " AVCHD -[%ld]"};
    for (uint32_t category = 0; category < 3; ++category) {
        uint32_t total = 0;
        // A category whose count cannot be read is passed over, and the others are still emptied.
        if (acsr->GetContentCount(category, &total) != 0) continue;
        long deleted = 0;
        // Date by date from the oldest: the oldest date's contents each step.
        while (static_cast<uint32_t>(deleted) < total) {
            uint32_t inDate = 0;
            // Date 1 is asked for every time, so the loop counts on the next date becoming number
            // 1 once the oldest is empty. With dates of 4 and 6 stills the lines end in [4/10] and
            // then [10/10].
            uint32_t r = acsr->GetDateContentsCount(category, 1, &inDate);
            if (r != 0) return mon_error("Error GetDateContentsCount", r);
            if (inDate == 0) break;
            const long n = mon_test_delete_oldest(acsr, category, inDate);
            // Nothing removed would leave the total short for ever and the loop running, so it
            // ends the test as well. A negative value has already been reported.
            if (n <= 0) return n < 0 ? 0 : 1;
            deleted += n;
            char text[48];
            std::snprintf(text, sizeof text, kLabels[category], deleted);
            MonLib::PutStr(text);
            std::snprintf(text, sizeof text, "[%ld/%d]", deleted, static_cast<int>(total));
            mon_line(text);
        }
    }
    return mon_flush_backup(acsr);
}

int mon_test(long argc, char** argv) {
    if (argc < 2) return mon_few_args(argv[0]);
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    const uint32_t number = mon_hex(argv[1]);
    char text[32];
    std::snprintf(text, sizeof text, "Test Number : %ld", static_cast<long>(number));
    mon_line(text);
    // Any number besides 1, 3 and 4 runs the file-interface test. It does not use the accessor,
    // though the command has asked for one by then.
    if (number != 1 && number != 3 && number != 4) return mon_file_if_test();
    if (number == 4) return mon_test4(acsr);
    // Fetched only for tests 1 and 3, which register files by path; test 4 deletes by category and
    // needs no root.
    char root[17] = {};
    char separator = '/';
    if (!mon_root(acsr, root, &separator)) return 0;
    return number == 1 ? mon_test1(acsr, root, separator) : mon_test3(acsr, root, separator);
}

// ---- MODID, ERROR --------------------------------------------------------------------------

int mon_modid(long argc, char** argv) {
    if (argc < 2) return mon_few_args(argv[0]);
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    // The id is two bytes, so higher digits are dropped: "12345" becomes 0x2345.
    const uint32_t id = mon_hex(argv[1]) & 0xFFFF;
    uint8_t open = 0;
    // Asked before the close below, which would lose the answer. It decides whether the index is
    // read again at the end.
    uint32_t r = acsr->IsReadAVIndexFile(&open);
    if (r != 0) return mon_error("Error IsReadAVIndexFile", r);
    // The owner id is changed with the index closed, so the close has to come first and its
    // failure stops the command before anything is modified.
    if ((r = acsr->CloseAVIndexFile()) != 0) return mon_error("Error CloseAVIndexFile", r);
    if ((r = acsr->ModifyModOwnerID(kMonModOwnerKind, id)) != 0) return mon_error("Error ModifyModOwnerID", r);
    // Puts the index back as the command found it: read again if it was open, left closed if it
    // was not.
    if (open != 0) {
        uint32_t word = 0;
        if ((r = acsr->ReadAVIndexFile(1, &word)) != 0) return mon_error("Error ReadAVIndexFile", r);
    }
    CS_AviMon::PrintMsg("ModifyModOwnerID Success", 0, 0);
    return 1;
}

int mon_err(long argc, char** argv) {
    if (argc < 3) return mon_few_args(argv[0]);
    const char* func = argv[1];
    const size_t length = std::strlen(func);
    // Place 1 is the separator and is not checked. The length is tested first, so the later tests
    // do not read past the end of a short word.
    if (length != 6 || !mon_all_hex(func, 0, 1) || !mon_all_hex(func, 2, 6)) {
        // The count of the function word the message is about.
        MonLib::PutStr("Valid Function is X-XXXX Format ");
        MonLib::PutDec(static_cast<UInt32>(length));
        MonLib::PutCrLf();
        return 0;
    }
    // The digit check above rules out the negative result HexCharToValue gives for other
    // characters, so the cast cannot turn one into a huge module number. "1-0001" gives module 1
    // and function 1.
    const uint32_t module = static_cast<uint32_t>(CS_AviStdlib::HexCharToValue(static_cast<unsigned char>(func[0])));
    const uint32_t function = mon_hex(func + 2);
    // The two texts share one buffer: the function's is copied out first.
    char text[256];
    std::snprintf(text, sizeof text, "%s", CS_AviMon::GetFuncText(module, function));
    MonLib::PutStr(text);
    MonLib::PutStr(" ");
    MonLib::PutStr(CS_AviMon::GetErrorText(module, mon_hex(argv[2])));
    MonLib::PutCrLf();
    return 1;
}

// ---- DEL, DELALL, DELALL2 --------------------------------------------------------------------

int mon_del(long argc, char** argv) {
    if (argc < 4) return mon_few_args(argv[0]);
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    const int category = mon_category(argv[1], "Type is M2PS/AVC\n");
    if (category < 0) return 0;
    const CS_AviEntryPos at{mon_hex(argv[2]), mon_hex(argv[3])};
    // Here the second argument is the number of positions in the array that follows, one. The
    // calls with an output count use another overload, where that place holds the end to start
    // from.
    const uint32_t r = acsr->RemoveRegisteredContents(static_cast<uint32_t>(category), 1, &at);
    if (r != 0) return mon_error("Error RemoveRegisteredContents", r);
    return mon_flush_backup(acsr);
}

int mon_remove_count(CS_AviAcsr* acsr, uint32_t category, uint32_t newestFirst, uint32_t count) {
    uint32_t removed = 0;
    // The two measurements are kept apart, the removal in memory and the writing of the file, so a
    // slow step can be told from the other.
    CS_AviMilliStopWatch::Start("RemoveRegisteredContents");
    uint32_t r = acsr->RemoveRegisteredContents(category, newestFirst, count, &removed);
    // Stopped before the result is tested, so a failed removal does not leave the watch running
    // into the next measurement.
    const uint32_t removeMs = CS_AviMilliStopWatch::Stop();
    if (r != 0) return mon_error("Error RemoveRegisteredContents", r);
    MonLib::PutStr("Remove Count = ");
    // Four hexadecimal digits, like the count typed in: 16 removed shows as 0010. It can be less
    // than asked for, and even 0 goes on to the flush.
    MonLib::PutHex(4, removed);
    MonLib::PutCrLf();
    mon_dec_line("RemoveRegisteredContents(milliSec) = ", removeMs);
    CS_AviMilliStopWatch::Start("Flush/BackupAVIndexFile");
    const int flushed = mon_flush_backup(acsr);
    const uint32_t flushMs = CS_AviMilliStopWatch::Stop();
    if (flushed == 0) return 0;
    mon_dec_line("Flush/BackupAVIndexFile(milliSec) = ", flushMs);
    return 1;
}

// The end word: FST the oldest end (0), LST the newest (1); -1 after the message.
int mon_end(const char* word) {
    // The result goes straight to the accessor as its newestFirst argument, so 0 and 1 are more
    // than labels.
    if (strcasecmp(word, "FST") == 0) return 0;
    if (strcasecmp(word, "LST") == 0) return 1;
    MonLib::PutStr("Type is FST/LST\n");
    return -1;
}

int mon_delall(long argc, char** argv) {
    if (argc < 4) return mon_few_args(argv[0]);
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    const int category = mon_category(argv[1], "Type is M2PS/AVC\n");
    if (category < 0) return 0;
    const int end = mon_end(argv[2]);
    if (end < 0) return 0;
    return mon_remove_count(acsr, static_cast<uint32_t>(category), static_cast<uint32_t>(end), mon_hex(argv[3]));
}

int mon_delall2(long argc, char** argv) {
    if (argc < 5) return mon_few_args(argv[0]);
    CS_AviAcsr* acsr = mon_acsr();
    if (acsr == nullptr) return 0;
    const int category = mon_category(argv[1], "Type is M2PS/AVC\n");
    if (category < 0) return 0;
    const int end = mon_end(argv[2]);
    if (end < 0) return 0;
    // Loops and contents per loop are both hexadecimal: "3" and "10" ask for 3 removals of 16, 48
    // in all.
    const uint32_t loops = mon_hex(argv[3]);
    const uint32_t each = mon_hex(argv[4]);
    // Every round removes, flushes and prints its own times, which lets the cost be watched as the
    // index shrinks. The first failure ends the command.
    for (uint32_t i = 0; i < loops; ++i)
        if (mon_remove_count(acsr, static_cast<uint32_t>(category), static_cast<uint32_t>(end), each) == 0) return 0;
    return 1;
}

int mon_avisize(long, char**) { return 1; }

// ---- CHMOD -----------------------------------------------------------------------------------

void mon_stat_time_line(const char* label, const CS_AviDateTime& t) {
    char text[80];
    std::snprintf(text, sizeof text, "%s:%04d/%02d/%02d %02d:%02d:%02d(%d)", label, t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.timeZone);
    mon_line(text);
}

bool mon_stat(const char* path, const char* heading, CS_AviFileStat* st) {
    const uint32_t r = CS_AviFileIf::Stat(path, st);
    if (r != 0) {
        mon_error("Error CS_AviFileIf::Stat", r);
        return false;
    }
    mon_line(heading);
    static const char* const kNames[4] = {"readOnly", "hidden", "system", "archive"};
    // Prints system, hidden, read-only, then archive. The numbers are places in attributes, which
    // has its own order, so kNames must follow the array and not the printing.
    for (int i : {2, 1, 0, 3})
        if (st->attributes[i] != 0) mon_line(kNames[i]);
    mon_stat_time_line("Creation Time    ", st->dateTime[kCsAviCreated]);
    mon_stat_time_line("Modification Time", st->dateTime[kCsAviModified]);
    mon_stat_time_line("Access Time      ", st->dateTime[kCsAviAccessed]);
    return true;
}

int mon_chmod(long argc, char** argv) {
    if (argc < 2) return mon_few_args(argv[0]);
    CS_AviFileStat st{};
    // The state before the change is needed for more than the printout: the new bits are worked
    // out from it.
    if (!mon_stat(argv[1], "Before:", &st)) return 0;
    // System, hidden and read-only inverted, the archive bit kept.
    uint32_t bits = 0;
    // A read-only file with its archive bit set gets hidden, system and archive, and loses
    // read-only. Running the command twice brings the first three bits back to where they began.
    if (st.attributes[0] == 0) bits |= ATTR_RDONLY;
    if (st.attributes[1] == 0) bits |= ATTR_HIDDEN;
    if (st.attributes[2] == 0) bits |= ATTR_SYSTEM;
    if (st.attributes[3] != 0) bits |= ATTR_ARCH;
    const uint32_t r = CS_AviFileIf::Chmod(argv[1], bits);
    if (r != 0) return mon_error("Error CS_AviFileIf::Chmod", r);
    mon_line("Success to Chmod System/Hidden File");
    // The file is looked up again so that the attributes shown are those the medium now reports,
    // not those asked for.
    return mon_stat(argv[1], "After:", &st) ? 1 : 0;
}

}  // namespace

// The size counts the closing row of nulls, which ends the walk in mon_few_args. A new command
// goes above that row and needs the size raised with it.
const MonCmdTbl CS_AviMon::m_subCmdTable[25] = {
    {"FLT", mon_flt, "Display Message\n: AVI FLT <ON/OFF>"},
    {"API", mon_api, "Display Api Footmark\n: AVI API <ON/OFF>"},
    {"VER", mon_ver, "Display Version\n: AVI VER"},
    {"CREA", mon_crea, "CreateAVIndexFile\n: AVI CREA"},
    {"READ", mon_read, "ReadAVIndexFile\n: AVI READ <TRUE/FALSE>"},
    {"REST", mon_rest, "RestoreAVIndexFile\n: AVI REST <UnfinishedOp 1:Create/2:Edit/3:Backup>"},
    {"CLOSE", mon_close, "CloseAVIndexFile\n: AVI CLOSE"},
    {"REG", mon_reg,
     "RegistryContent\n: AVI REG <Number> <DCF> DCIM/100VXDCF/DSC<FILENO> <widht> <height>\nRegistryContent\n: AVI REG "
     "<Number> <M2PS/AVC> 101PNV01/M2U<FILENO> <NTSC/PAL> <XP/HQ/SP/LP> <16:9/4:3> <5.1/2> <duration> "
     "<seamless:1/markid> <continue:1>\n\n"},
    {"INFO", mon_info,
     "GetContentAttribute/GetMprEntryId/GetAccessPath\n: AVI INFO <ORG/PLAY> <DCF/M2PS/AVC> <FOLDER ID> <CONTENT ID> "
     "<DIVIDED ID>"},
    {"NEXT", mon_next,
     "GetNextMprEntryId/GetNextAccessPath\n: AVI NEXT <ORG/PLAY> <DCF/M2PS/AVC> <FOLDER ID> <CONTENT ID>"},
    {"PREV", mon_prev,
     "GetPrevMprEntryId/GetPrevAccessPath\n: AVI PREV <ORG/PLAY> <DCF/M2PS/AVC> <FOLDER ID> <CONTENT ID>"},
    {"DATE", mon_date,
     "GetDateContentCount/GetDateDuration/GetFirstContCreaTime\n: AVI DATE <DCF/M2PS/AVC> <FOLDER ID>"},
    {"PLADD", mon_pladd,
     "BeginPlayListEditMode/SetPlayListEditTarget/RunEdit\n: AVI PLADD <Number> <M2PS/AVC> <FOLDER ID> <CONTENT ID> "
     "<insert/remove/move> <DEST FOLDER ID> <DEST CONT ID>"},
    {"DUMP", mon_dump, "Dump CS_AviAcsr Fields\n: AVI DUMP"},
    {"TIME", mon_time,
     "Convert Time Format String To AVIndex UInt32 Time:\n AVI TIME <2006/05/05 12:00:00 or FFFFFFFF>"},
    {"TEST", mon_test, "Test\n : AVI TEST <NUMBER 1:Repeat Reg&Del/2:?/3:Reg -> Flash 4:Del -> Flash>"},
    {"MODID", mon_modid, "Modify AVIndex Modification Owner ID\n: AVI MODID <ID(2byte)>"},
    {"ERROR", mon_err, "Error\n: AVI ERROR <FUNC:1-0001> <ERROR CODE>"},
    {"DEL", mon_del, "RemoveRegisteredContents\n: AVI DEL <DCF/M2PS/AVC> <FOLDOER ID> <CONTENT ID>"},
    {"DELALL", mon_delall, "RemoveRegisteredContents\n: AVI DELALL <DCF/M2PS/AVC> <FST/LST> <EACH NUMBER>"},
    {"DELALL2", mon_delall2,
     "RemoveRegisteredContents\n: AVI DELALL2 <DCF/M2PS/AVC> <FST/LST> <LOOP NUM> <EACH NUMBER>"},
    {"AVISIZE", mon_avisize, "Modify AVIndexFile Size\n: AVI AVISIZE"},
    {"CHMOD", mon_chmod, "Change Mod Test\n: AVI CHMOD <FilePath>"},
    {"INFO", mon_dump, "Dump CS_AviAcsr Fields\n: AVI INFO"},
    {nullptr, nullptr, nullptr},
};

int CS_AviMon::SubCmd(long argc, char** argv) {
    // argv[0] is the word that led here and argv[1] the command, so two words are the least that
    // can be run.
    if (argc < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    // Moving on by one word makes argv[0] the command's own name in each handler, which is how
    // mon_few_args finds its help. For "AVI INFO ..." the list word is then argv[1].
    return MonLib::ExecSubCmd(m_subCmdTable, argc - 1, argv + 1);
}

void CS_AviMon::InstallConsole() {
    AviDscMon::RegisterFilterGroup();  // this start of the console cleared the groups
    // From here on the rest of an AVI line reaches SubCmd, until RemoveConsole takes it away.
    AviDscMon::SetAcsrMon(CS_AviMon::SubCmd);
}

// Takes back the handler alone; the filter group registered by InstallConsole is not touched here.
void CS_AviMon::RemoveConsole() { AviDscMon::SetAcsrMon(nullptr); }
