// The "AVI" console's test commands of the still-camera AV-index API ("AVI CAM ...", "AVI
// DSC ..."), handed to the AV-index monitor with the dumps: each command calls one public
// operation on the control object the console works on (AviDscMon::GetCurrentInstance),
// through the control object where it forwards the operation and through its API where only
// the AVCHD database's sequences call it, with the arguments typed at the console; "CAM
// Init" makes a new control object. A command prints its output line, if it has one, then
// "result : " and the result's name, straight to the console whatever the channel
// switches are. A missing or extra argument, a number out of its field's range or not a
// number, an unknown keyword or a path over 43 characters shows the row's usage and calls
// nothing; a command with no control object at the console's position prints ER_INTERNAL.
#include <strings.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/port/avi_dsc_mon.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/utils/mon_lib.h"

namespace {

using Api = avi_DscApi;
using Mon = AviDscMon;

constexpr size_t kMaxPath = 43;  // the access paths' longest, without the NUL
constexpr uint32_t kMaxGpsCount = 100;
constexpr uint16_t kTdUnknown = 0x8000;  // the time difference of a still's or movie's time: not known
// Four ASCII codes packed with the first character in the top byte: 0x61, 0x76, 0x63, 0x31 spell
// avc1. They are compared as numbers, so byte order in memory plays no part.
constexpr uint32_t kFourccMp4v = 0x6d703476, kFourccAvc1 = 0x61766331, kFourccMp4a = 0x6d703461;

// ---- console words ----

struct Keyword {
    // One accepted console word and the number it stands for. Several words may share a value, as
    // the two flash spellings in cam_init do.
    const char* word;
    uint32_t value;
};

// The array is taken by reference so that its length comes from the type, and the tables need no
// end row. Case is ignored, so "ntsc" finds "NTSC". Without a match, *value keeps what it held and
// false comes back, which callers turn into the usage text.
template <size_t N>
bool con_keyword(const char* word, const Keyword (&table)[N], uint32_t* value) {
    for (const Keyword& k : table) {
        if (strcasecmp(k.word, word) == 0) {
            *value = k.value;
            return true;
        }
    }
    return false;
}

const Keyword kTvSystems[] = {{"NTSC", 0}, {"PAL", 1}};
const Keyword kBools[] = {{"TRUE", 1}, {"FALSE", 0}};
const Keyword kAspects[] = {{"4_3", 0}, {"16_9", 1}};

// A signed decimal word into a field of `bits` bits: its signed and unsigned ranges both.
bool con_num(const char* word, int bits, uint32_t* value) {
    // For 16 bits the range is -32768 to 65535, for 8 bits -128 to 255, so a field can be typed in
    // its signed or its unsigned form. The shifts are done in 64 bits because 1 << 32 does not fit
    // an int; bits must stay below 63. A negative number is stored as its 32-bit two's complement:
    // "-1" gives 0xFFFFFFFF, and a caller with a 16-bit field narrows that to 0xFFFF.
    const int64_t low = -(int64_t(1) << (bits - 1)), high = (int64_t(1) << bits) - 1;
    int64_t v = 0;
    if (!Mon::ReadDec(word, low, high, &v)) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}
// Because both ranges are taken, "-1" is a valid word here and arrives as 4294967295. A caller
// with a smaller limit has to test it itself, as cam_register_avchd does for its count.
bool con_u32(const char* word, uint32_t* value) { return con_num(word, 32, value); }
bool con_u64(const char* word, uint64_t* value) {
    // The reader delivers a signed 64-bit value, so the upper half of the unsigned range cannot be
    // typed, and negative words are refused, unlike in con_u32.
    int64_t v = 0;
    if (!Mon::ReadDec(word, 0, INT64_MAX, &v)) return false;
    *value = static_cast<uint64_t>(v);
    return true;
}
// A flag word: 0 false, any other number true.
bool con_flag(const char* word, uint8_t* flag) {
    // "2" and "-1" both give 1, since the flag is normalised and not copied. A word that is no
    // number fails and leaves *flag as it was.
    uint32_t v = 0;
    if (!con_u32(word, &v)) return false;
    *flag = v != 0 ? 1 : 0;
    return true;
}
// The parameter is a reference to an array of exactly kMaxPath + 1 characters, so sizeof path
// below is the buffer's size and not a pointer's. The length test comes first, which means
// snprintf has nothing to truncate: 43 characters plus the NUL fill the 44 bytes. An empty word
// passes.
bool con_path(const char* word, char (&path)[kMaxPath + 1]) {
    if (std::strlen(word) > kMaxPath) return false;
    std::snprintf(path, sizeof path, "%s", word);
    return true;
}
// Six words: year, month, day, hour, minute, second, with the time difference given.
bool con_time(char** words, uint16_t td, MPR::ContentTime* t) {
    // Reads words[0] to words[5] without a count, so the caller must have checked argc before. The
    // limits are those of the fields, not of the calendar: month 13 goes through as 13 and month
    // "-1" as 255. *t is written only after all six words have been read.
    uint32_t f[6] = {};
    if (!con_num(words[0], 16, &f[0])) return false;
    for (int i = 1; i < 6; ++i) {
        if (!con_num(words[i], 8, &f[i])) return false;
    }
    *t = MPR::ContentTime{td,
                          static_cast<UInt16>(f[0]),
                          static_cast<UInt8>(f[1]),
                          static_cast<UInt8>(f[2]),
                          static_cast<UInt8>(f[3]),
                          static_cast<UInt8>(f[4]),
                          static_cast<UInt8>(f[5])};
    return true;
}

// ---- output ----

void con_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The declaration above carries the printf attribute, so the compiler checks each format against
// its arguments; keep the two together. A text longer than 255 characters is cut by vsnprintf and
// still ends in a NUL. The line end is added here, so formats carry none.
void con_line(const char* format, ...) {
    char line[256];
    va_list values;
    va_start(values, format);
    std::vsnprintf(line, sizeof line, format, values);
    va_end(values);
    MonLib::PutStr(line);
    MonLib::PutCrLf();
}

// Closes a command's output. It returns 1 for a failed result as well, and the handlers pass that
// on as their own answer; where no instance is found they return the same 1 directly.
int con_result(uint32_t result) {
    MonLib::PutStr("result : ");
    MonLib::PutStr(Mon::GetErrorName(result));
    MonLib::PutCrLf();
    return 1;
}

// Matches the %ld of the output lines. Where long has 32 bits, a value from 0x80000000 up shows as
// negative (0xFFFFFFFF as -1); where it has 64 bits, the same value shows as 4294967295.
long con_long(uint32_t value) { return static_cast<long>(value); }

// ---- the instance ----

// The control object at the console's position; none: ER_INTERNAL printed.
AviCtrl* con_ctrl() {
    // On null the result line is already on the console, so a caller returns 1 and must not call
    // con_result again, or the line would appear twice.
    AviCtrl* ctrl = Mon::GetCurrentInstance();
    if (ctrl == nullptr) con_result(Api::ER_INTERNAL);
    return ctrl;
}

// Its API, for the operations only the AVCHD database's sequences call.
Api* con_api() {
    // No control object and a control object without an API look the same at the console: both
    // print ER_INTERNAL and give null. As with con_ctrl, the caller then only returns 1.
    AviCtrl* ctrl = Mon::GetCurrentInstance();
    Api* api = ctrl != nullptr ? ctrl->GetApi() : nullptr;
    if (api == nullptr) con_result(Api::ER_INTERNAL);
    return api;
}

// A command without arguments and without output line.
template <class Call>
int con_plain_ctrl(long argc, char** argv, Call call) {
    // argc counts the command's own word in argv[0], so 1 means that nothing was typed after it.
    // The count is tested before the instance is looked up: a wrong command line shows its usage
    // even when there is no control object.
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    return ctrl != nullptr ? con_result(call(*ctrl)) : 1;
}
template <class Call>
int con_plain_api(long argc, char** argv, Call call) {
    // Differs from con_plain_ctrl when the control object has no API: here the call is not made
    // and ER_INTERNAL is printed, while con_plain_ctrl still calls the control object and prints
    // what that answers.
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    return api != nullptr ? con_result(call(*api)) : 1;
}

// ---- GPS test records ----

// One fix with every validity flag set, version "1.00" and map datum "WGS-84", at `time`.
MPR::GpsInfoWithTime con_gps_entry(uint64_t time) {
    // The braces zero the record, so what is not set below, the coordinates among it, is zero
    // although its flag says valid.
    MPR::GpsInfoWithTime e{};
    e.time = time;
    MPR::GpsInfo& g = e.gpsInfo;
    g.bVersionIdValid = 1;
    // Copies as many bytes as the field has, so versionId must not be larger than the literal's
    // five bytes, NUL included. If the field has four, it holds the characters 1.00 without a
    // terminator and must not be read as a C string. mapDatum below is written with snprintf and
    // is terminated.
    std::memcpy(g.versionId, "1.00", sizeof g.versionId);
    g.bLatitudeValid = g.bLongitudeValid = g.bAltitudeValid = g.bDateStampValid = g.bTimeStampValid = 1;
    g.bStatusValid = g.bMeasureModeValid = g.bDopValid = g.bSpeedValid = g.bTrackValid = 1;
    g.bImgDirectionValid = g.bMapDatumValid = 1;
    std::snprintf(g.mapDatum, sizeof g.mapDatum, "%s", "WGS-84");
    return e;
}

// ---- CAM ----

int cam_init(long argc, char** argv) {
    // The device words map to the codes that DscInitParam takes. Both flash spellings give 5, so
    // the word from the help text and the regular one work alike.
    static const Keyword kDevices[] = {{"VX", 3}, {"FALSH", 5}, {"FLASH", 5}};  // "FALSH": the help text's word
    if (argc != 8) return Mon::ShowUsage(argv[0]);
    DscInitParam p{};
    // A prefix as long as the field is refused because the NUL needs the last byte. The separator
    // must have at least one character, and only its first is used: "//" gives '/'.
    if (std::strlen(argv[1]) >= sizeof p.prefix || argv[2][0] == 0) return Mon::ShowUsage(argv[0]);
    std::snprintf(p.prefix, sizeof p.prefix, "%s", argv[1]);
    p.separator = argv[2][0];
    // Each reader writes straight into p, so p may be partly filled when one of them fails. That
    // does no harm, as p is local and the command ends with the usage text before a control object
    // exists.
    if (!con_keyword(argv[3], kDevices, &p.deviceType) || !con_u32(argv[4], &p.maxContCount) ||
        !con_u32(argv[5], &p.maxFavCount) || !con_u32(argv[6], &p.maxShareCount) ||
        !con_keyword(argv[7], kTvSystems, &p.mainTvSystem))
        return Mon::ShowUsage(argv[0]);
    // Fixed content flags, not asked for at the console. The copy takes the size of this array, so
    // contentFlags must have room for at least five bytes.
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, sizeof flags);
    // The list holds two: a third control object could not be reached from the console.
    if (Mon::GetRegistCount() >= Mon::kMaxInstances) return con_result(Api::ER_INTERNAL);
    // The nothrow form gives null when memory runs out, so the command can report ER_MALLOC
    // instead of letting an exception leave the console handler.
    AviCtrl* ctrl = new (std::nothrow) AviCtrl();
    if (ctrl == nullptr) return con_result(Api::ER_MALLOC);
    // Create enters the object in the monitor's list even when it fails. The pointer is therefore
    // not deleted here after a bad result: the list still refers to it, and later commands and
    // dumps can look at it.
    const uint32_t result = ctrl->Create(&p);  // registers it
    // Create does not tell the list position, so it is found by comparing pointers. Selecting it
    // makes the commands typed next work on the new object rather than on the one used before.
    for (uint32_t i = 0; i < Mon::GetRegistCount(); ++i) {
        if (Mon::GetInstance(i) == ctrl) Mon::SelectInstance(i);
    }
    return con_result(result);
}

int cam_unload_for_format(long argc, char** argv) {
    // The format mode is fixed at 0; the command takes no argument for it.
    return con_plain_ctrl(argc, argv, [](AviCtrl& c) { return c.UnloadForFormat(0); });
}
int cam_format(long argc, char** argv) { return con_plain_ctrl(argc, argv, [](AviCtrl& c) { return c.Format(); }); }
int cam_flash_load(long argc, char** argv) {
    return con_plain_ctrl(argc, argv, [](AviCtrl& c) { return c.FlashLoad(); });
}
int cam_disk_load(long argc, char** argv) {
    return con_plain_ctrl(argc, argv, [](AviCtrl& c) { return c.DiskLoad(); });
}

int cam_rec_start(long argc, char** argv) {
    static const Keyword kScans[] = {{"P", 1}, {"I", 0}};
    // The table takes more words than the usage text names: FX, FS, XP and HQ_PLUS work too, as
    // LPCM does in the audio table. The numbers do not follow the order of the rows, so a new row
    // needs its own value.
    static const Keyword kQualities[] = {{"FX", 23}, {"FH", 22}, {"FS", 21}, {"XP", 20},
                                         {"HQ_PLUS", 19}, {"HQ", 16}, {"SP", 17}, {"LP", 18}};
    static const Keyword kAudios[] = {{"AC3", 0}, {"LPCM", 1}};
    if (argc != 10) return Mon::ShowUsage(argv[0]);
    DscAvcHdRecInfo rec{};
    // These four are read into 32-bit locals because con_num and con_keyword write a uint32_t,
    // while the record's fields are narrower. Passing a field's address directly would not
    // compile; the casts further down do the narrowing, after every word has been accepted.
    uint32_t width = 0, height = 0, progressive = 0, xvYcc = 0;
    rec.codecType = 1;
    if (!con_keyword(argv[1], kTvSystems, &rec.tvSystem) || !con_num(argv[2], 16, &width) ||
        !con_num(argv[3], 16, &height) || !con_keyword(argv[4], kScans, &progressive) ||
        !con_keyword(argv[5], kQualities, &rec.quality) || !con_keyword(argv[6], kAudios, &rec.audio) ||
        !con_u32(argv[7], &rec.audioChannels) || !con_keyword(argv[8], kAspects, &rec.aspect) ||
        !con_keyword(argv[9], kBools, &xvYcc))
        return Mon::ShowUsage(argv[0]);
    rec.width = static_cast<uint16_t>(width);
    rec.height = static_cast<uint16_t>(height);
    rec.progressive = static_cast<uint8_t>(progressive);
    rec.xvYcc = static_cast<uint8_t>(xvYcc);
    Api* api = con_api();
    // The record goes over together with its size, so a change to DscAvcHdRecInfo reaches the API
    // through both.
    return api != nullptr ? con_result(api->RecStartAvcHdContent(&rec, sizeof rec)) : 1;
}

// The record of a finished AVCHD recording, as the AVCHD database hands it over: playlist,
// mark, a zero word, the creation date-time, the content's and the playlist's durations
// (90 kHz) and the seamless flag.
struct ConCreatedContentInfo {
    // The API receives this record as an untyped pointer with a size, so the compiler cannot check
    // it against what the other side reads. Field order, widths and padding are the contract:
    // inserting or reordering a field shifts everything after it without an error.
    uint32_t nPlayListNo;
    uint32_t nMarkId;
    uint32_t zero;
    MPR::ContentTime creationTime;
    // Counted in 90 kHz ticks, as the playlist duration below is: ten seconds are typed as 900000.
    uint64_t nDurationTimePTS;
    uint64_t nMplsDurationPTS;
    uint8_t bIsSeamlessFlag;
};

int cam_register_avchd(long argc, char** argv) {
    // Thirteen arguments and the command word. The time takes argv[4] to argv[9], which is why the
    // durations start at argv[10].
    if (argc != 14) return Mon::ShowUsage(argv[0]);
    ConCreatedContentInfo info{};
    uint32_t td = 0, seamless = 0, gpsCount = 0;
    // The words are read from left to right and the first bad one stops the chain. The count's own
    // limit has to come last, after con_u32 has set it. It also catches negative input: "-1"
    // arrives as 4294967295 and is over 100, while 100 itself is accepted.
    if (!con_u32(argv[1], &info.nPlayListNo) || !con_u32(argv[2], &info.nMarkId) || !con_num(argv[3], 16, &td) ||
        !con_time(argv + 4, static_cast<uint16_t>(td), &info.creationTime) ||
        !con_u64(argv[10], &info.nDurationTimePTS) || !con_u64(argv[11], &info.nMplsDurationPTS) ||
        !con_keyword(argv[12], kBools, &seamless) || !con_u32(argv[13], &gpsCount) || gpsCount > kMaxGpsCount)
        return Mon::ShowUsage(argv[0]);
    info.bIsSeamlessFlag = static_cast<uint8_t>(seamless);
    Api* api = con_api();
    if (api == nullptr) return 1;
    // The registration takes the record and the thumbnail; the GPS entries of the count
    // (time scale 90000, entry i at i seconds) go with it once it takes GPS information.
    return con_result(api->RegisterAvcHdContent(&info, sizeof info, nullptr));
}

int cam_delete_start(long argc, char** argv) {
    uint32_t groupId = 0, contentId = 0;
    // The category word is the help text's (ORIGINAL): it is not read, the entry's is 0.
    if (argc != 4 || !con_u32(argv[2], &groupId) || !con_u32(argv[3], &contentId)) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    return api != nullptr ? con_result(api->DeleteStartAvcHdContent(0, groupId, contentId)) : 1;
}

int cam_delete(long argc, char** argv) {
    uint64_t duration = 0;
    // The argc test must stay first: || stops there when the argument is missing, so argv[1] is
    // not read. The other commands with arguments rely on the same order.
    if (argc != 2 || !con_u64(argv[1], &duration)) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    return api != nullptr ? con_result(api->DeleteAvcHdContent(duration)) : 1;
}

int cam_get_avi_state(long argc, char** argv) {
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    if (ctrl == nullptr) return 1;
    // GetAviState returns the state itself and not a result code, so there is no result to show
    // and ER_OK is printed after it. A control object without an API shows state 0 in the same
    // way.
    con_line("aviState = [%ld]", con_long(ctrl->GetAviState()));
    return con_result(Api::ER_OK);
}

int cam_get_format_rescue_time(long argc, char** argv) {
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    if (ctrl == nullptr) return 1;
    uint32_t time = 0;
    // The call stands in its own statement because the line below prints what it writes. The line
    // is printed whatever the result is; time starts at 0, so a call that fails without writing
    // shows 0. The other commands that print an output value follow this pattern.
    const uint32_t r = ctrl->GetFormatRescueTime(&time);
    con_line("time = [%ld]", con_long(time));
    return con_result(r);
}

int cam_format_rescue(long argc, char** argv) {
    return con_plain_ctrl(argc, argv, [](AviCtrl& c) { return c.FormatRescue(); });
}

int cam_set_avchd_state(long argc, char** argv) {
    uint32_t state = 0;
    if (argc != 2 || !con_u32(argv[1], &state)) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    return api != nullptr ? con_result(api->SetAvcHdState(state)) : 1;
}

int cam_get_avchd_state(long argc, char** argv) {
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    if (api == nullptr) return 1;
    uint32_t state = 0;
    const uint32_t r = api->GetAvcHdState(&state);
    con_line("avchdState = [%d]", static_cast<int>(state));
    return con_result(r);
}

int cam_begin_repair(long argc, char** argv) {
    uint32_t type = 0;
    // The type is forwarded as typed, with no check beyond 32 bits. Type 3, which the usage text
    // leaves out but the control object's types include, can be given too.
    if (argc != 2 || !con_u32(argv[1], &type)) return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    return ctrl != nullptr ? con_result(ctrl->BeginRepair(type)) : 1;
}

int cam_end_repair(long argc, char** argv) {
    return con_plain_ctrl(argc, argv, [](AviCtrl& c) { return c.EndRepair(); });
}

int cam_count_for_repair(long argc, char** argv) {
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    if (api == nullptr) return 1;
    uint32_t contents = 0, playlistContents = 0;
    const uint32_t r = api->GetAvcHdContentCountForRepair(&contents, &playlistContents);
    con_line("avcHdContentCount = [%ld] avcHdPLContentCount = [%ld]", con_long(contents), con_long(playlistContents));
    return con_result(r);
}

int cam_remove_time(long argc, char** argv) {
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    if (api == nullptr) return 1;
    uint32_t time = 0;
    const uint32_t r = api->GetAvcHdRemoveTime(&time);
    con_line("removeTime = [%ld]", con_long(time));
    return con_result(r);
}

int cam_begin_content_load(long argc, char** argv) {
    uint32_t type = 0;
    if (argc != 2 || !con_u32(argv[1], &type)) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    if (api == nullptr) return 1;
    uint32_t total = 0;
    const uint32_t r = api->BeginAviContentInfoLoad(type, &total);
    con_line("type = [%ld] totalCount = [%ld]", con_long(type), con_long(total));
    return con_result(r);
}

// "maxCount = [..] doneCount = [..]" of a batch step.
template <class Call>
int con_batch(long argc, char** argv, const char* maxLabel, const char* doneLabel, Call call) {
    // One step of a batch: the typed number is the most the step may handle, and the call reports
    // through done how many it did. A single step is run per command, so a longer job means typing
    // the command again. The labels are parameters because the delete command names its two counts
    // differently from the load commands.
    uint32_t max = 0;
    if (argc != 2 || !con_u32(argv[1], &max)) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    if (api == nullptr) return 1;
    uint32_t done = 0;
    const uint32_t r = call(*api, max, &done);
    con_line("%s = [%ld] %s = [%ld]", maxLabel, con_long(max), doneLabel, con_long(done));
    return con_result(r);
}

int cam_run_content_load(long argc, char** argv) {
    return con_batch(argc, argv, "maxCount", "doneCount",
                     [](Api& a, uint32_t max, uint32_t* done) { return a.RunAviContentInfoLoad(max, done); });
}
int cam_end_content_load(long argc, char** argv) {
    return con_plain_api(argc, argv, [](Api& a) { return a.EndAviContentInfoLoad(); });
}

int cam_begin_mpls_load(long argc, char** argv) {
    uint32_t count = 0;
    if (argc != 2 || !con_u32(argv[1], &count)) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    if (api == nullptr) return 1;
    // Receives the address of the API's playlist list. The command only shows that address; it
    // neither fills nor frees the list. If the call sets nothing, the line shows 0x00000000.
    AviAvcHdMplsInfo* list = nullptr;
    const uint32_t r = api->BeginRealMplsFileInfoLoad(count, &list);
    con_line("avcHdPlFileCount = [%ld] ppAvcHdPlInfo = [0x%08lx]", con_long(count),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list)));
    return con_result(r);
}
int cam_run_mpls_load(long argc, char** argv) {
    return con_batch(argc, argv, "maxCount", "doneCount",
                     [](Api& a, uint32_t max, uint32_t* done) { return a.RunRealMplsFileInfoLoad(max, done); });
}
int cam_end_mpls_load(long argc, char** argv) {
    return con_plain_api(argc, argv, [](Api& a) { return a.EndRealMplsFileInfoLoad(); });
}

int cam_consistency_time(long argc, char** argv) {
    uint32_t type = 0;
    if (argc != 2 || !con_u32(argv[1], &type)) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    if (api == nullptr) return 1;
    uint32_t time = 0;
    const uint32_t r = api->GetAviConsistencyTime(type, &time);
    con_line("type = [%ld] consistencyTime = [%ld]", con_long(type), con_long(time));
    return con_result(r);
}

int cam_notify_delete(long argc, char** argv) {
    return con_plain_api(argc, argv, [](Api& a) { return a.NotifyDeleteAvcHdContentForRepair(); });
}
int cam_cancel_notify_delete(long argc, char** argv) {
    return con_plain_api(argc, argv, [](Api& a) { return a.CancelNotifyDeleteAvcHdContentForRepair(); });
}
int cam_begin_delete(long argc, char** argv) {
    return con_plain_api(argc, argv, [](Api& a) { return a.BeginDeleteAvcHdContentForRepair(); });
}
int cam_exec_delete(long argc, char** argv) {
    return con_batch(argc, argv, "removeTargetCount", "removeCount",
                     [](Api& a, uint32_t max, uint32_t* done) { return a.ExecDeleteAvcHdContentForRepair(max, done); });
}
int cam_end_delete(long argc, char** argv) {
    return con_plain_api(argc, argv, [](Api& a) { return a.EndDeleteAvcHdContentForRepair(); });
}

// The salvage's bracket answers nothing of its own: the result printed is ER_OK.
int cam_begin_salvage(long argc, char** argv) {
    // The lambda drops what BeginSalvage returns and gives con_plain_ctrl a constant instead, so
    // the printed result says only that a control object was there and was called.
    return con_plain_ctrl(argc, argv, [](AviCtrl& c) {
        c.BeginSalvage();
        return Api::ER_OK;
    });
}
int cam_end_salvage(long argc, char** argv) {
    return con_plain_ctrl(argc, argv, [](AviCtrl& c) {
        c.EndSalvage();
        return Api::ER_OK;
    });
}

// "type = [..] recoveryType = [..] bIsNeedThumbnail = [..] bIsNeedRescue = [..]".
int con_recovery_line(uint32_t type, uint32_t result, uint32_t recoveryType, uint8_t needThumbnail,
                      uint8_t needRescue) {
    // Shared by GetSalvageType and GetRecoveryType, which differ only in the object they ask. The
    // type shown first is the one typed, echoed back; the flags are widened to long to match %ld.
    con_line("type = [%ld] recoveryType = [%ld] bIsNeedThumbnail = [%ld] bIsNeedRescue = [%ld]", con_long(type),
             con_long(recoveryType), static_cast<long>(needThumbnail), static_cast<long>(needRescue));
    return con_result(result);
}

int cam_salvage_type(long argc, char** argv) {
    uint32_t type = 0;
    if (argc != 2 || !con_u32(argv[1], &type)) return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    if (ctrl == nullptr) return 1;
    uint32_t recoveryType = 0;
    uint8_t needThumbnail = 0, needRescue = 0;
    const uint32_t r = ctrl->GetSalvageType(type, &recoveryType, &needThumbnail, &needRescue);
    return con_recovery_line(type, r, recoveryType, needThumbnail, needRescue);
}

int cam_count_for_salvage(long argc, char** argv) {
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    if (api == nullptr) return 1;
    uint32_t contents = 0;
    const uint32_t r = api->GetAvcHdContentCountForSalvage(&contents);
    // The API answers the AVCHD content count alone: the playlist contents' count shows 0.
    con_line("avcHdContentCount = [%ld] avcHdPLContentCount = [%ld]", con_long(contents), 0L);
    return con_result(r);
}

int cam_prepare_delete(long argc, char** argv) {
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    if (api == nullptr) return 1;
    // Everything the call can write is zeroed first, because the line below prints all of it even
    // when the call fails.
    uint32_t entry[3] = {};
    uint8_t isLast = 0, needDelete = 0;
    uint32_t playlist = 0;
    const uint32_t r = api->PrepareDeleteAvcHdContent(entry, &isLast, &playlist, &needDelete);
    // The API gives no AVCHD entry id of its own yet: it shows 0.
    con_line("entryId = [%ld %ld %ld] avcHdEntryId = [%ld] bIsLastEntry = [%ld] playListNo = [%ld] "
             "bIsNeedDelete = [%ld]",
             con_long(entry[0]), con_long(entry[1]), con_long(entry[2]), 0L, static_cast<long>(isLast),
             con_long(playlist), static_cast<long>(needDelete));
    return con_result(r);
}

int cam_salvage_rescue(long argc, char** argv) {
    return con_plain_ctrl(argc, argv, [](AviCtrl& c) { return c.SalvageRescue(); });
}

int cam_recovery_type(long argc, char** argv) {
    uint32_t type = 0;
    if (argc != 2 || !con_u32(argv[1], &type)) return Mon::ShowUsage(argv[0]);
    Api* api = con_api();
    if (api == nullptr) return 1;
    uint32_t recoveryType = 0;
    uint8_t needThumbnail = 0, needRescue = 0;
    const uint32_t r = api->GetRecoveryType(type, &recoveryType, &needThumbnail, &needRescue);
    return con_recovery_line(type, r, recoveryType, needThumbnail, needRescue);
}

int cam_recovery_rescue(long argc, char** argv) {
    return con_plain_api(argc, argv, [](Api& a) { return a.RecoveryRescue(); });
}

// Each row gives the command word, its handler and its usage text; the null row ends the table, so
// new rows go before it. The text and the handler's argc test must be kept in step by hand: Init
// lists seven arguments, and cam_init therefore asks for argc 8.
const MonCmdTbl kCamTable[] = {
    {"Init", cam_init,
     "Init [prefix(vxm:)] [separator(/)] [deviceType(VX)] [maxContCount] [maxFavCount] [maxShareCount] "
     "[mainTvSystem(NTSC/PAL)]"},
    {"UnloadForFormat", cam_unload_for_format, "UnloadForFormat"},
    {"Format", cam_format, "Format"},
    {"FlashLoad", cam_flash_load, "FlashLoad"},
    {"DiskLoad", cam_disk_load, "DiskLoad"},
    {"RecStartAvcHdContent", cam_rec_start,
     "RecStartAvcHdContent [NTSC/PAL] [width] [height] [P/I] [FH/HQ/SP/LP] [AC3] [Ch(2)] [4_3/16_9] "
     "[xvYCC(TRUE/FALSE)]"},
    {"RegisterAvcHdContent", cam_register_avchd,
     "RegisterAvcHdContent [playlistNo(0-)] [markId(0-)] [td] [year] [month] [day] [hour] [minute] [second] "
     "[durationPTS] [mplsDurationPTS] [seamless(TRUE/FALSE)] [GPS Count(0-100)]"},
    {"DeleteStartAvcHdContent", cam_delete_start,
     "DeleteStartAvcHdContent [category(1)=ORIGINAL] [groupId(1-n)] [contentId(1-n)]"},
    {"DeleteAvcHdContent", cam_delete, "DeleteAvcHdContent [mplsDurationPTS]"},
    {"GetAviState", cam_get_avi_state, "GetAviState [none]"},
    {"GetFormatRescueTime", cam_get_format_rescue_time, "GetFormatRescueTime [none]"},
    {"FormatRescue", cam_format_rescue, "FormatRescue [none]"},
    {"SetAvcHdState", cam_set_avchd_state, "SetAvcHdState [AvcHdState(0:CONSISTENCY/1:NOT_CONSISTENCY/2:INVALID)]"},
    {"GetAvcHdState", cam_get_avchd_state, "GetAvcHdState [none]"},
    {"BeginRepair", cam_begin_repair, "BeginRepair [RepairType(0:AVINDEX/1:AVCHD_NEW/2:AVCHD)]"},
    {"EndRepair", cam_end_repair, "EndRepair [ none ]"},
    {"GetAvcHdContentCountForRepair", cam_count_for_repair, "GetAvcHdContentCountForRepair [none]"},
    {"GetAvcHdRemoveTime", cam_remove_time, "GetAvcHdRemoveTime [ none ]"},
    {"BeginAviContentInfoLoad", cam_begin_content_load, "BeginAviContentInfoLoad [ContentType(0:DCF/1:M2PS/2:AVCHD)]"},
    {"RunAviContentInfoLoad", cam_run_content_load, "RunAviContentInfoLoad [MaxCount(1-)]"},
    {"EndAviContentInfoLoad", cam_end_content_load, "EndAviContentInfoLoad [none]"},
    {"BeginRealMplsFileInfoLoad", cam_begin_mpls_load, "BeginRealMplsFileInfoLoad [AvcHdPlFileCount(1-)]"},
    {"RunRealMplsFileInfoLoad", cam_run_mpls_load, "RunRealMplsFileInfoLoad [MaxCount(1-)]"},
    {"EndRealMplsFileInfoLoad", cam_end_mpls_load, "EndRealMplsFileInfoLoad [none]"},
    {"GetAviConsistencyTime", cam_consistency_time, "GetAviConsistencyTime [ContentType(0:DCF/1:M2PS/2:AVCHD)]"},
    {"NotifyDeleteAvcHdContentForRepair", cam_notify_delete, "NotifyDeleteAvcHdContentForRepair [none]"},
    {"CancelNotifyDeleteAvcHdContentForRepair", cam_cancel_notify_delete,
     "CancelNotifyDeleteAvcHdContentForRepair [none]"},
    {"BeginDeleteAvcHdContentForRepair", cam_begin_delete, "BeginDeleteAvcHdContentForRepair [none]"},
    {"ExecDeleteAvcHdContentForRepair", cam_exec_delete, "ExecDeleteAvcHdContentForRepair [RemoveTargetCount(1-)]"},
    {"EndDeleteAvcHdContentForRepair", cam_end_delete, "EndDeleteAvcHdContentForRepair [none]"},
    {"BeginSalvage", cam_begin_salvage, "BeginSalvage [none]"},
    {"EndSalvage", cam_end_salvage, "EndSalvage [none]"},
    {"GetSalvageType", cam_salvage_type, "GetSalvageType [ContentType(0:DCF/1:M2PS/2:AVCHD)]"},
    {"GetAvcHdContentCountForSalvage", cam_count_for_salvage, "GetAvcHdContentCountForSalvage [none]"},
    {"PrepareDeleteAvcHdContent", cam_prepare_delete, "PrepareDeleteAvcHdContent [none]"},
    {"SalvageRescue", cam_salvage_rescue, "SalvageRescue [none]"},
    {"GetRecoveryType", cam_recovery_type, "GetRecoveryType [ContentType(0:DCF/1:M2PS/2:AVCHD)]"},
    {"RecoveryRescue", cam_recovery_rescue, "RecoveryRescue [none]"},
    {nullptr, nullptr, nullptr},
};

// ---- DSC ----

int dsc_flush(long argc, char** argv) {
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    if (ctrl == nullptr) return 1;
    uint8_t done = 0;
    const uint32_t r = ctrl->FlushAVIndexFile(&done);
    con_line("bIsDone   = [%s]", done != 0 ? "true" : "false");
    return con_result(r);
}

int dsc_register_dcf(long argc, char** argv) {
    // Nine arguments: width, height, path and then the six time words in argv[4] to argv[9].
    if (argc != 10) return Mon::ShowUsage(argv[0]);
    MPR::DCFContentRegistryInfo info{};
    char path[kMaxPath + 1] = {};
    MPR::ContentTime t{};
    if (!con_u32(argv[1], &info.width) || !con_u32(argv[2], &info.height) || !con_path(argv[3], path) ||
        !con_time(argv + 4, kTdUnknown, &t))
        return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    if (ctrl == nullptr) return 1;
    // Both times of the content get the one time typed, with the time difference marked as not
    // known.
    const MPR::Avi_ContentTimeInfo times{t, t};
    uint32_t id = 0;
    const uint32_t r = ctrl->RegisterDCFContent(&info, path, &times, &id);
    // Shown in hexadecimal because SetContentGpsRepresentativeInfo reads its content id in that
    // base, so the digits can be carried over from one command to the other.
    con_line("contentId   = [0x%lx]", static_cast<unsigned long>(id));
    return con_result(r);
}

int dsc_register_mp4(long argc, char** argv) {
    // The numbers are the registry record's codes and not row positions: 1080P is 4, not 2.
    static const Keyword kSizes[] = {{"VGA", 0}, {"720P", 1}, {"1080P", 4}};
    static const Keyword kQualities[] = {{"Q_1", 0}, {"Q_2", 1}};
    static const Keyword kAudios[] = {{"AAC_1", 5}, {"AAC_2", 6}};
    static const Keyword kCodecs[] = {{"MPEG4", 0}, {"AVC", 1}};
    if (argc != 15) return Mon::ShowUsage(argv[0]);
    MPR::MP4ContentRegistryInfo info{};
    char path[kMaxPath + 1] = {};
    MPR::ContentTime t{};
    // Six keywords, the duration in argv[7], the path in argv[8] and the time from argv[9] to
    // argv[14], which makes argc 15. RegisterImportMP4Content has the path last, after the time.
    if (!con_keyword(argv[1], kTvSystems, &info.tvSystem) || !con_keyword(argv[2], kSizes, &info.definitionInfo) ||
        !con_keyword(argv[3], kQualities, &info.quality) || !con_keyword(argv[4], kAudios, &info.audioType) ||
        !con_keyword(argv[5], kCodecs, &info.videoType) || !con_keyword(argv[6], kAspects, &info.aspectInfo) ||
        !con_u32(argv[7], &info.durationTime) || !con_path(argv[8], path) || !con_time(argv + 9, kTdUnknown, &t))
        return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    if (ctrl == nullptr) return 1;
    const MPR::Avi_ContentTimeInfo times{t, t};
    uint32_t id = 0;
    const uint32_t r = ctrl->RegisterMP4Content(&info, path, &times, &id);
    con_line("contentId   = [0x%lx]", static_cast<unsigned long>(id));
    return con_result(r);
}

int dsc_register_import_mp4(long argc, char** argv) {
    static const Keyword kCodecs[] = {{"MPEG4", 0}, {"AVC", 1}};
    if (argc != 14) return Mon::ShowUsage(argv[0]);
    MPR::Mp4ContentInfo info{};
    // Kept outside the record, since the codec word is not stored as a number: it chooses between
    // the two stream descriptions below.
    uint32_t codec = 0;
    char path[kMaxPath + 1] = {};
    MPR::ContentTime t{};
    if (!con_flag(argv[1], &info.bValid) || !con_flag(argv[2], &info.bIsCompatibleBrand) ||
        !con_flag(argv[3], &info.bIsSelfRecord) || !con_flag(argv[4], &info.bIsTimeValid) ||
        !con_keyword(argv[5], kCodecs, &codec) || !con_time(argv + 6, kTdUnknown, &t) ||
        !con_u32(argv[12], &info.durationTime) || !con_path(argv[13], path))
        return Mon::ShowUsage(argv[0]);
    // The stream description of a test movie: MPEG-4 Visual 1280 x 720 with 24 kHz audio,
    // or AVC 1440 x 1080 with 48 kHz audio, both two-channel AAC.
    const bool avc = codec == 1;
    info.videoProfileInfo.codecType = avc ? kFourccAvc1 : kFourccMp4v;
    // Width in the upper 16 bits, height in the lower: 1440 x 1080 becomes 0x05A00438 and 1280 x
    // 720 becomes 0x050002D0.
    info.videoProfileInfo.visualSize = avc ? (1440u << 16 | 1080u) : (1280u << 16 | 720u);
    info.audioProfileInfo.codecType = kFourccMp4a;
    info.audioProfileInfo.audioChannelNumber = 2;
    info.audioProfileInfo.samplingRate = avc ? 48000 : 24000;
    info.contentTimeInfo = MPR::Avi_ContentTimeInfo{t, t};
    AviCtrl* ctrl = con_ctrl();
    if (ctrl == nullptr) return 1;
    // Separate from the result because the index may leave a file out without a failure. The
    // result alone does not show whether the file was registered; this flag does.
    uint8_t registered = 0;
    uint32_t id = 0;
    const uint32_t r = ctrl->RegisterImportMP4Content(&info, path, &registered, &id);
    con_line("bRegisterExec = [%d] contentId = [0x%lx]", static_cast<int>(registered), static_cast<unsigned long>(id));
    return con_result(r);
}

int dsc_set_gps(long argc, char** argv) {
    uint64_t contentId = 0;
    uint32_t timescale = 0;
    // The id is limited to UINT32_MAX while it is read, so the cast to 32 bits in the call below
    // loses nothing. The time scale takes any 32-bit number, not just the two that the usage text
    // names.
    if (argc != 3 || !Mon::ReadHex(argv[1], UINT32_MAX, &contentId) || !con_u32(argv[2], &timescale))
        return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    if (ctrl == nullptr) return 1;
    const MPR::GpsCommonInfo common{timescale};
    // A single fix at time 0, passed with a count of 1. It is a local, as is the common record,
    // and both live until the call returns.
    const MPR::GpsInfoWithTime entry = con_gps_entry(0);
    return con_result(ctrl->SetContentGpsRepresentativeInfo(static_cast<uint32_t>(contentId), &common, 1, &entry));
}

int dsc_set_status(long argc, char** argv) {
    int64_t status = 0;
    // Reads with its own limits, 0 to 3, instead of a field's, so "4" and "-1" show the usage.
    if (argc != 2 || !Mon::ReadDec(argv[1], 0, 3, &status)) return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    if (ctrl == nullptr) return 1;
    // The status file is reached through the API's implementation object, which the control object
    // does not forward. Each pointer on the way may be null, so both are tested before the call.
    avi_DscAcsr* impl = ctrl->GetApi() != nullptr ? ctrl->GetApi()->GetImpl() : nullptr;
    uint32_t org = 0, back = 0;
    // The null test must come first, as || then skips the call. A missing API, a missing
    // implementation and a failed call all end in ER_INTERNAL, and the state line is printed only
    // on success.
    if (impl == nullptr || impl->SetStatusFileNo(static_cast<uint32_t>(status), &org, &back) != 0)
        return con_result(Api::ER_INTERNAL);
    con_line("state = [%ld] orgPropFileModTime = [%ld] bckPropFileModTime = [%ld]", static_cast<long>(status),
             con_long(org), con_long(back));
    return con_result(Api::ER_OK);
}

int dsc_get_status(long argc, char** argv) {
    if (argc != 1) return Mon::ShowUsage(argv[0]);
    AviCtrl* ctrl = con_ctrl();
    if (ctrl == nullptr) return 1;
    avi_DscAcsr* impl = ctrl->GetApi() != nullptr ? ctrl->GetApi()->GetImpl() : nullptr;
    uint32_t status = 0;
    if (impl == nullptr || impl->GetStatusFileNo(&status) != 0) return con_result(Api::ER_INTERNAL);
    con_line("state = [%ld]", con_long(status));
    return con_result(Api::ER_OK);
}

const MonCmdTbl kDscTable[] = {
    {"FlushAVIndexFile", dsc_flush, "FlushAVIndexFile "},
    {"RegisterDCFContent", dsc_register_dcf,
     "RegisterDCFContent [width] [height] [path(vx:/DCIM/101VXDCF/DSC00001.JPG)] [year] [month] [day] [hour] "
     "[minute] [second]"},
    {"RegisterMP4Content", dsc_register_mp4,
     "RegisterMP4Content [NTSC/PAL] [VGA/720P/1080P] [Q_1/Q_2] [AAC_1/AAC_2] [MPEG4/AVC] [4_3/16_9] [duration] "
     "[path(vx:/MP_ROOT/101ANV01/MAH00001.MP4)] [year] [month] [day] [hour] [minute] [second]"},
    {"RegisterImportMP4Content", dsc_register_import_mp4,
     "RegisterImportMP4Content [validF(0/1)] [compatibleBlandF(0/1)] [selfRecordF(0/1)] [timeValidF(0/1)] "
     "[MPEG4/AVC] [year] [month] [day] [hour] [minute] [second] [duration] [path(vx:/MP_ROOT/101ANV01/MAH00001.MP4)]"},
    {"SetContentGpsRepresentativeInfo", dsc_set_gps,
     "SetContentGpsRepresentativeInfo [contentId(Hex)] [timescale(0/90000)]"},
    {"SetStatusFileNo", dsc_set_status, "SetStatusFileNo [state(0/1/2/3)]"},
    {"GetStatusFileNo", dsc_get_status, "GetStatusFileNo [none]"},
    {nullptr, nullptr, nullptr},
};

// ---- the dumps ----

void con_dump_instance(AviCtrl* ctrl) {
    // Accepts a null control object as well and treats it like one without an API. The pointers
    // are const: the dump only reads.
    const Api* api = ctrl != nullptr ? ctrl->GetApi() : nullptr;
    const avi_DscAcsr* impl = api != nullptr ? api->GetImpl() : nullptr;
    if (impl == nullptr) {
        // A control object whose API, or the API's implementation, could not be made.
        Mon::PrintHex(Mon::DumpLabel("    avi_DscAcsr"), 0);
        return;
    }
    impl->Dump();
}

// The monitor is given the address of this object, so it has to have static storage and must not
// become a local of InstallMonitor. It joins the two command tables with the two dumps, the
// manager's and that of one instance.
const AviDscMon::ApiCmds kAviCtrlMon = {kCamTable, kDscTable, CS_AviAcsrMgr::Dump, con_dump_instance};

}  // namespace

// Called from both Create and InitAviAcsrMgr, so it can run more than once; each call hands over
// the same address.
void AviCtrl::InstallMonitor() { AviDscMon::SetApiMon(&kAviCtrlMon); }
