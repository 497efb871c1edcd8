/*
 * Turns numeric codes into texts and sorts mark kinds into classes. Sparse numbers (result codes,
 * mark kinds) go through tables of consecutive runs and a binary search; small enumerations
 * counting from 0 index an array directly. Most class tests compare the mark's number, but the
 * content-type tests look up its name and compare the prefix, so the name tables decide results as
 * well as printing. The tables are constant and the texts are string literals: a caller may keep a
 * returned pointer and must not free it. An unlisted value gives a fallback text, not null.
 */
#include "flashbackup/flashinfo/cs_result.h"

#include <cstddef>

#include "flashbackup/flashinfo/cs_print.h"

namespace {

// A run of names whose values count up by one from `first`.
struct NameRun {
    uint32_t first;
    const char* const* names;
    // The last value covered is first + count - 1.
    uint32_t count;
};

// Takes the count from the array's type, so a name added to a list lengthens its run with no
// second number to update. The row keeps a pointer to the array, which therefore has to outlive
// it; the lists here have static storage.
template <size_t N>
constexpr NameRun run(uint32_t first, const char* const (&names)[N]) {
    return NameRun{first, names, static_cast<uint32_t>(N)};
}

// Rows in ascending order of `first`, so a lookup is a binary search.
const char* find_in(const NameRun* rows, size_t rowCount, uint32_t value, const char* other) {
    // Looks for the first row whose `first` is above value; the candidate is the row before it.
    // For 0x201e in kCodes lo/hi go 0/13, 7/13, 7/10, 9/10, 10/10, so row 9 (first 0x201d) is
    // taken and offset 1 gives INT_ERCD_HARDWARE.
    size_t lo = 0, hi = rowCount;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        // Equality must move lo up, because a row's own first value belongs to that row. With a
        // plain less-than, 0x2001 would land in the run at 0x1001, fail its count test and come
        // out as unknown.
        if (rows[mid].first <= value) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // Reached with lo at 0 when the table is empty or value lies below its first row; rows[lo - 1]
    // would then read before the array. Both tables here begin at 0x0000, so their lookups pass
    // this test.
    if (lo == 0) return other;
    const NameRun& r = rows[lo - 1];
    // The search ensures r.first <= value, so the unsigned subtraction cannot wrap. The count test
    // rejects the gaps between runs: 0x201c - 0x2001 is 27 and that run has 27 names (offsets 0 to
    // 26), so the fallback is returned.
    return value - r.first < r.count ? r.names[value - r.first] : other;
}

// Each list is called after the hexadecimal value of its first name, and a name's position gives
// its code: k0201[10] is 0x020b. A name put in or taken out in the middle would shift the codes of
// all names after it.
const char* const kOk[] = {"INT_ERCD_OK"};
const char* const k0101[] = {"INT_ERCD_KERNEL", "INT_ERCD_DRIVER", "INT_ERCD_MALLOC"};
const char* const k0201[] = {"INT_ERCD_CANCELED",     "INT_ERCD_INVALID_PARAM", "INT_ERCD_UNINIT",
                             "INT_ERCD_AREA_FULL",    "INT_ERCD_ID_FULL",       "INT_ERCD_TIMEOUT",
                             "INT_ERCD_CANNOT_ACCEPT", "INT_ERCD_SEQUENCE",     "INT_ERCD_MODE",
                             "INT_ERCD_INTERNAL",     "INT_ERCD_NOT_SUPPORTED"};
const char* const k0301[] = {"INT_ERCD_ZOOMSHIFT_BASE",  "INT_ERCD_COPY_REGION",        "INT_ERCD_PLAY_STILL",
                             "INT_ERCD_PLAY_STILL_ALT_OK", "INT_ERCD_GET_PIXEL_INFO",   "INT_ERCD_PIXEL_INFO",
                             "INT_ERCD_DECODE_STILL",    "INT_ERCD_STILL_INFO",         "INT_ERCD_STILL_FILE_INFO",
                             "INT_ERCD_STILL_DATE_INFO", "INT_ERCD_EXIF_VIOLATION_INFO", "INT_ERCD_EXIF_CAM_INFO",
                             "INT_ERCD_PB_START",        "INT_ERCD_RESUME_PB_START",    "INT_ERCD_PLAY_THUMBNAIL",
                             "INT_ERCD_DECODE_THUMBNAIL"};
const char* const k0401[] = {"INT_ERCD_INVALID_SLIDESHOW", "INT_ERCD_TIMELINE_ALREADY_STOPPED", "INT_ERCD_SLIDESHOW"};
const char* const k0501[] = {"INT_ERCD_INVALID_MODE", "INT_ERCD_INVALID_STATUS", "INT_ERCD_MODE_OPTION"};
const char* const k0601[] = {"INT_ERCD_AVI_UNCONFORM",         "INT_ERCD_NO_AVI_THUMBNAIL",     "INT_ERCD_NO_AVI_FILE",
                             "INT_ERCD_AVI_INVALID_FORMAT",    "INT_ERCD_AVI_UNSUPPORT_FORMAT", "INT_ERCD_AVI_INVALID_STATUS",
                             "INT_ERCD_REG_INVALID_FILE",      "INT_ERCD_ALL_CONTENT_UNCONFORM", "INT_ERCD_AVI_MEDIUM_FULL"};
const char* const k1001[] = {"INT_ERCD_AVCON_GET_CANVASSET",      "INT_ERCD_AVCON_RELEASE_CANVASSET",
                             "INT_ERCD_AVCON_GET_CANVAS_ADDRESS", "INT_ERCD_AVCON_SET_OUTPUT",
                             "INT_ERCD_AVCON_SET_AUTO_MODE_ON",   "INT_ERCD_AVCON_SET_AUTO_MODE_OFF",
                             "INT_ERCD_AVCON_DISP",               "INT_ERCD_AVCON_CMD_SET_MOVIE_PB",
                             "INT_ERCD_AVCON_CMD_SET_PB",         "INT_ERCD_AVCON_STILL_LIST_RESET",
                             "INT_ERCD_AVCON_STILL_LIST_START",   "INT_ERCD_AVCON_STILL_LIST_NOTIFY",
                             "INT_ERCD_AVCON_STILL_LIST_STOP",    "INT_ERCD_AVCON_EFFECT_MODE_ON",
                             "INT_ERCD_AVCON_EFFECT_MODE_OFF",    "INT_ERCD_AVCON_EFFECT_FIN_NOTIFY",
                             "INT_ERCD_AVCON_CMD_SET_REC",        "INT_ERCD_AVCON_RESET_SLIDESHOW",
                             "INT_ERCD_AVCON_START_SLIDESHOW",    "INT_ERCD_AVCON_NOTIFY_SECTION_END",
                             "INT_ERCD_AVCON_STOP_SLIDESHOW",     "INT_ERCD_AVCON_FACE_SET"};
const char* const k2001[] = {"INT_ERCD_MPR_CMD_CONFLICT", "INT_ERCD_FAILED",          "INT_ERCD_DRIVE",
                             "INT_ERCD_MEDIUM",           "INT_ERCD_NO_MEDIUM",       "INT_ERCD_DISC_FULL",
                             "INT_ERCD_MEDIA_FULL",       "INT_ERCD_QUEUE_FULL",      "INT_ERCD_FILE_FULL",
                             "INT_ERCD_STREAM_END",       "INT_ERCD_STREAM_TOP",      "INT_ERCD_HWDEC_FAILED",
                             "INT_ERCD_SWDEC",            "INT_ERCD_TOO_SMALL_SIZE",  "INT_ERCD_UNRECOGNIZED",
                             "INT_ERCD_WRITE_PROTECTED",  "INT_ERCD_ENTRY_INDEX",     "INT_ERCD_NO_EXIST",
                             "INT_ERCD_DELETE_FAILED",    "INT_ERCD_DISABLED",        "INT_ERCD_LIST_NOT_FOUND",
                             "INT_ERCD_NEXT_NOT_FOUND",   "INT_ERCD_APP_FORMAT",      "INT_ERCD_BUSY",
                             "INT_ERCD_OVER_MAX",         "INT_ERCD_UNSUPPORTED_MEDIUM", "INT_ERCD_UNIDENTIFIED_DATA_MEDIUM"};
// A separate run because 0x201c has no name; 0x2020 is likewise a gap before the next list.
const char* const k201d[] = {"INT_ERCD_ACCESS", "INT_ERCD_HARDWARE", "INT_ERCD_TIME_MAX"};
const char* const k2021[] = {"INT_ERCD_DECODE_FAILED",          "INT_ERCD_NEED_STOP",   "INT_ERCD_DEVICE_NOT_ACCESSIBLE",
                             "INT_ERCD_NEED_CONTINUE",          "INT_ERCD_NEED_AGAIN",  "INT_ERCD_WRITE_STILL_FAILED"};
const char* const k2101[] = {"INT_ERCD_ACCESS_DENIED",       "INT_ERCD_DEVICE_BUSY",          "INT_ERCD_DISC_CORRUPT",
                             "INT_ERCD_FUNCTION_BUSY",       "INT_ERCD_END_OF_FILE",          "INT_ERCD_INVALID_HANDLE",
                             "INT_ERCD_MEDIA_WRITE_PROTECTED", "INT_ERCD_MEMORY_INSUFFICIENT", "INT_ERCD_NO_MORE_FILES",
                             "INT_ERCD_NO_SUCH_FILE",        "INT_ERCD_NOT_IMPLEMENTED",      "INT_ERCD_NOT_MOUNTED",
                             "INT_ERCD_NOT_OPENED",          "INT_ERCD_OBJECT_NAME_NOT_FOUND", "INT_ERCD_OS_ERR",
                             "INT_ERCD_TOO_MANY_OPEN_FILES", "INT_ERCD_UNSUCCESSFUL",         "INT_ERCD_WRITE_VERIFY_ERROR",
                             "INT_ERCD_OBJECT_NAME_COLLISION", "INT_ERCD_DISC_ACCESS"};
// Positions 0, 1 and 2 have to agree with the constants 0x2201, 0x2202 and 0x2203 in cs_result.h.
const char* const k2201[] = {"INT_ERCD_FATAL", "INT_ERCD_DATA_BROKEN", "INT_ERCD_EMPTY_SECTOR"};

// A new run must go in at its sorted place and must not overlap its neighbours: find_in examines a
// single row, so the tail of a run that reached past the next row's first value would be
// unreachable.
const NameRun kCodes[] = {run(0x0000, kOk),  run(0x0101, k0101), run(0x0201, k0201), run(0x0301, k0301),
                          run(0x0401, k0401), run(0x0501, k0501), run(0x0601, k0601), run(0x1001, k1001),
                          run(0x2001, k2001), run(0x201d, k201d), run(0x2021, k2021), run(0x2101, k2101),
                          run(0x2201, k2201)};

// For enumerations that start at 0 and have no gaps. Since value is unsigned, a negative number
// converted by a caller becomes a very large one and gets the fallback too.
template <size_t N>
const char* small(const char* const (&names)[N], uint32_t value, const char* other) {
    return value < N ? names[value] : other;
}

// The mark lists follow the order of MarkType in cs_result.h. Their spelling matters beyond
// printing: IsAvcHdMark, IsM2psMark and IsDcfMark compare the beginning of these strings, so
// rewording a name can change what ContentTypeOfMark returns.
const char* const kMark0000[] = {"MARK_NULL"};
const char* const kMark1000[] = {"MARK_NORMAL_IDLE", "MARK_WRONG_IDLE"};
const char* const kMark1100[] = {"MARK_NORMAL_UNMOUNT", "MARK_INIT_UNMOUNT", "MARK_AVINDEX_FILE_RESTORE_UNMOUNT",
                                 "MARK_AVINDEX_FILE_FORMAT_UNMOUNT", "MARK_UNCONFORMED_UNMOUNT"};
const char* const kMark2100[] = {"MARK_AVCHD_CONTENT_REC_START", "MARK_M2PS_CONTENT_REC_START",
                                 "MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED", "MARK_DCF_CONTENT_REC_START"};
const char* const kMark2200[] = {"MARK_AVCHD_CONTENT_REGISTER_START", "MARK_M2PS_CONTENT_REGISTER_START",
                                 "MARK_M2PS_AUTO_DIVIDE_CONTENT_REGISTER_START", "MARK_DCF_CONTENT_REGISTER_START"};
const char* const kMark2300[] = {"MARK_AVCHD_CONTENT_DELETE_START", "MARK_M2PS_CONTENT_DELETE_START",
                                 "MARK_M2PS_AUTO_DIVIDE_CONTENT_DELETE_START", "MARK_DCF_CONTENT_DELETE_START"};
const char* const kMark2400[] = {"MARK_AVCHD_CONTENT_REG_RELEASE_START", "MARK_M2PS_CONTENT_REG_RELEASE_START",
                                 "MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_RELEASE_START", "MARK_DCF_CONTENT_REG_RELEASE_START"};
// This run and the one at 0x2460 share the high byte 0x24 with the run at 0x2400, so the high byte
// alone does not tell the operation.
const char* const kMark2450[] = {"MARK_AVCHD_CONTENT_DIVIDE_START", "MARK_M2PS_CONTENT_DIVIDE_START",
                                 "MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START"};
const char* const kMark2460[] = {"MARK_AVCHD_CONTENT_REG_DIVIDE_START",
                                 "MARK_M2PS_CONTENT_REG_DIVIDE_START",
                                 "MARK_M2PS_CONTENT_REG_DIVIDE_RELEASE_START",
                                 "MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_DIVIDE_START",
                                 "MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_SIMPLE_DIVIDE_START",
                                 "MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_DIVIDE_RELEASE_START"};
const char* const kMark2500[] = {"MARK_AVCHD_PL_CONTENT_REGISTER_START",      "MARK_M2PS_PL_CONTENT_REGISTER_START",
                                 "MARK_AVCHD_PL_CONTENT_REGISTER_ALL_START",  "MARK_M2PS_PL_CONTENT_REGISTER_ALL_START",
                                 "MARK_AVCHD_PL_CONTENT_REGISTER_DATE_START", "MARK_M2PS_PL_CONTENT_REGISTER_DATE_START"};
const char* const kMark2510[] = {"MARK_AVCHD_PL_CONTENT_REG_RELEASE_START", "MARK_M2PS_PL_CONTENT_REG_RELEASE_START",
                                 "MARK_AVCHD_PL_CONTENT_REG_RELEASE_ALL_START",
                                 "MARK_M2PS_PL_CONTENT_REG_RELEASE_ALL_START"};
const char* const kMark2520[] = {"MARK_AVCHD_PL_CONTENT_REG_MOVE_START", "MARK_M2PS_PL_CONTENT_REG_MOVE_START"};
const char* const kMark2600[] = {"MARK_BACKUP_START"};
const char* const kMark2700[] = {"MARK_AVCHD_CONTENT_MARKING_DATA_INSERT_START",
                                 "MARK_M2PS_CONTENT_MARKING_DATA_INSERT_START", "MARK_AVCHD_CONTENT_TCUB_INFO_REG_START",
                                 "MARK_M2PS_CONTENT_TCUB_INFO_REG_START"};
const char* const kMark3100[] = {"MARK_FORMAT_FULL_START", "MARK_FORMAT_QUICK_START", "MARK_FORMAT_AVINDEX_START",
                                 "MARK_FORMAT_AVCHD_START"};
const char* const kMark3200[] = {"MARK_AVINDEX_FILE_FORMAT_START", "MARK_AVINDEX_FILE_AVCHD_FORMAT_START",
                                 "MARK_AVINDEX_FILE_FORMAT_BACKUP_START"};
const char* const kMark4100[] = {"MARK_AVINDEX_FILE_ORG_RESCUE_START", "MARK_AVINDEX_FILE_BCK_RESCUE_START",
                                 "MARK_AVINDEX_FILE_SIZE_FULL_RESCUE_START"};
const char* const kMark4200[] = {"MARK_AVINDEX_FILE_TOUCH_START", "MARK_AVINDEX_FILE_RESCUE_BACKUP_START"};
const char* const kMark5100[] = {"MARK_AVCHD_INCONSISTENCY_REPAIR_START", "MARK_M2PS_INCONSISTENCY_REPAIR_START",
                                 "MARK_DCF_INCONSISTENCY_REPAIR_START"};
const char* const kMark5200[] = {"MARK_INCONSISTENCY_REPAIR_BACKUP_START"};
const char* const kMark6100[] = {"MARK_CONTENT_REC_IDLE"};
const char* const kMark6200[] = {"MARK_CONTENT_DUBBING_IDLE"};
const char* const kMark7100[] = {"MARK_AVCHD_DUBBING_START", "MARK_M2PS_DUBBING_START", "MARK_DCF_DUBBING_START"};
const char* const kMark7200[] = {"MARK_AVCHD_DUBBING_CONTENT_REGISTER_START", "MARK_M2PS_DUBBING_CONTENT_REGISTER_START",
                                 "MARK_DCF_DUBBING_CONTENT_REGISTER_START"};
const char* const kMark7300[] = {"MARK_DUBBING_BACKUP_START"};
const char* const kMark7400[] = {"MARK_AVINDEX_FILE_CONTENT_REG_START", "MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START"};
const char* const kMark8100[] = {"MARK_HIGHLIGHT_PLAYLIST_REGISTER_START", "MARK_HIGHLIGHT_PLAYLIST_DELETE_START"};

// Sorted by first value like kCodes. Example: 0x2513 falls in the row at 0x2510 with offset 3,
// MARK_M2PS_PL_CONTENT_REG_RELEASE_ALL_START, while 0x2506 is past the six names of 0x2500 and is
// unknown.
const NameRun kMarks[] = {
    run(0x0000, kMark0000), run(0x1000, kMark1000), run(0x1100, kMark1100), run(0x2100, kMark2100),
    run(0x2200, kMark2200), run(0x2300, kMark2300), run(0x2400, kMark2400), run(0x2450, kMark2450),
    run(0x2460, kMark2460), run(0x2500, kMark2500), run(0x2510, kMark2510), run(0x2520, kMark2520),
    run(0x2600, kMark2600), run(0x2700, kMark2700), run(0x3100, kMark3100), run(0x3200, kMark3200),
    run(0x4100, kMark4100), run(0x4200, kMark4200), run(0x5100, kMark5100), run(0x5200, kMark5200),
    run(0x6100, kMark6100), run(0x6200, kMark6200), run(0x7100, kMark7100), run(0x7200, kMark7200),
    run(0x7300, kMark7300), run(0x7400, kMark7400), run(0x8100, kMark8100)};

// Both ends belong to the range, so hi is the last kind of a run and has to grow when the run
// does.
bool in(uint32_t k, uint32_t lo, uint32_t hi) { return k >= lo && k <= hi; }

}  // namespace

const char* IntErCdToStr(uint32_t code) {
    return find_in(kCodes, sizeof kCodes / sizeof kCodes[0], code, "Unknown Error Code(intErrCd)");
}

const char* FmtModeToStr(uint32_t v) {
    // The order differs from the format marks: here 2 is AVCHD and 3 AVINDEX, but 0x3102 is
    // MARK_FORMAT_AVINDEX_START and 0x3103 MARK_FORMAT_AVCHD_START. A mode therefore cannot be
    // turned into its mark by adding 0x3100.
    static const char* const n[] = {"FMT_MODE_FULL", "FMT_MODE_QUICK", "FMT_MODE_AVCHD", "FMT_MODE_AVINDEX"};
    return small(n, v, "Unknown FmtMode");
}
const char* AviRestoreInfoToStr(uint32_t v) {
    static const char* const n[] = {"AVIRSTR_INFO_CANNOT", "AVIRSTR_INFO_NO_NEED", "AVIRSTR_INFO_NEED"};
    return small(n, v, "Unknown AviRestoreInfo");
}
const char* AviRestoreTypeToStr(uint32_t v) {
    static const char* const n[] = {"AVIRSTR_TYPE_UNKNOWN", "AVIRSTR_TYPE_ORIGINAL_RESTORE", "AVIRSTR_TYPE_BACKUP_RESTORE"};
    return small(n, v, "Unknown AviRestoreType");
}
const char* AviRescueInfoToStr(uint32_t v) {
    static const char* const n[] = {"AVIRESCUE_INFO_CANNOT", "AVIRESCUE_INFO_NO_NEED", "AVIRESCUE_INFO_NEED"};
    return small(n, v, "Unknown AviRescueInfo");
}
const char* AviRescueTypeToStr(uint32_t v) {
    static const char* const n[] = {"AVIRESCUE_TYPE_UNKNOWN", "AVIRESCUE_TYPE_ORIGINAL_RESCUE",
                                    "AVIRESCUE_TYPE_BACKUP_RESCUE", "AVIRESCUE_TYPE_SIZE_FULL_RESCUE"};
    return small(n, v, "Unknown AviRescueType");
}
const char* AvcHdStateToStr(uint32_t v) {
    static const char* const n[] = {"AVCHD_CONSISTENCY", "AVCHD_NOT_CONSISTENCY", "AVCHD_NOT_FORMAT", "AVCHD_INVALID"};
    return small(n, v, "Unknown AvcHdState");
}
const char* AVIndexSizeInfoToStr(uint32_t v) {
    static const char* const n[] = {"AVISIZE_NOT_SIZE_FULL", "AVISIZE_NEED_SIZE_FULL_RESCUE",
                                    "AVISIZE_VALID_CANNOT_INCREASE"};
    return small(n, v, "Unknown AVIndexSizeInfo");
}
const char* SalvageInfoToStr(uint32_t v) {
    static const char* const n[] = {"SLVG_CANNOT", "SLVG_NO_NEED", "SLVG_NEED"};
    return small(n, v, "Unknown SalvageInfo");
}
const char* ContentTypeToStr(uint32_t v) {
    // Value 3 is a listed type with its own name; the fallback text marks a number of 4 or more,
    // which lets a log tell the two apart.
    static const char* const n[] = {"CONTENT_TYPE_HD", "CONTENT_TYPE_SD", "CONTENT_TYPE_STILL", "CONTENT_TYPE_UNKNOWN"};
    return small(n, v, "Unknown Content Type");
}
const char* BoolToStr(uint32_t v) { return v == 0 ? "false" : "true"; }

// Cannot fail and may be called again; a later call simply replaces the value. The result is
// INT_ERCD_OK whatever the argument.
uint32_t CS_Common::Init(uint32_t value) {
    csflash::trace(csflash::kLvError, true, "CS_Common::Init\n");
    m_value = value;
    return INT_ERCD_OK;
}

CS_Common::~CS_Common() { csflash::trace(csflash::kLvError, true, "----> CS_Common::~CS_Common IN\n"); }

const char* MarkTypeToStr(uint32_t kind) {
    return find_in(kMarks, sizeof kMarks / sizeof kMarks[0], kind, "Unknown MarkType");
}
const char* ProcTypeToStr(uint32_t type) {
    // The fallback is an ordinary answer here: kProcNone (0xffff) prints as PROC_OTHER, just as 3
    // does.
    static const char* const n[] = {"PROC_MOVIE1", "PROC_MOVIE2", "PROC_STILL"};
    return small(n, type, "PROC_OTHER");
}

bool IsIdleMark(uint32_t k) { return in(k, 0x1000, 0x1001); }
bool IsUnmountMark(uint32_t k) { return in(k, 0x1100, 0x1104); }
// The content idle kinds 0x6100 and 0x6200 are not base marks, although their names end in IDLE;
// IsContentIdleMark tests for them.
bool IsBaseMark(uint32_t k) { return IsIdleMark(k) || IsUnmountMark(k); }
bool IsContentIdleMark(uint32_t k) { return k == 0x6100 || k == 0x6200; }
// The rec, delete, divide and dubbing runs, that is, work on the content itself. The matching
// changes to the index (0x2200, 0x2400, 0x2460, 0x7200) belong to IsAVIndexRegisterMark, and the
// two sets have no kind in common.
bool IsContentOperationMark(uint32_t k) {
    return in(k, 0x2100, 0x2103) || in(k, 0x2300, 0x2303) || in(k, 0x2450, 0x2452) || in(k, 0x7100, 0x7102);
}
// The run at 0x7400 is split: 0x7400 counts as a registration, while 0x7401 is a backup start.
// Widening that test to a range would put 0x7401 in both classes.
bool IsAVIndexRegisterMark(uint32_t k) {
    return in(k, 0x2200, 0x2203) || in(k, 0x2400, 0x2403) || in(k, 0x2460, 0x2465) || in(k, 0x2500, 0x2505) ||
           in(k, 0x2510, 0x2513) || in(k, 0x2520, 0x2521) || in(k, 0x2700, 0x2703) || in(k, 0x5100, 0x5102) ||
           in(k, 0x7200, 0x7202) || k == 0x7400 || in(k, 0x8100, 0x8101);
}
// Single kinds, not all those with BACKUP in their name: 0x3202 is classed with the index file
// formats and 0x4201 with the rescues.
bool IsBackupStartMark(uint32_t k) { return k == 0x2600 || k == 0x5200 || k == 0x7300 || k == 0x7401; }
// Cuts across the classes above: its 0x2100 run is also in IsContentOperationMark, its 0x2200 run
// also in IsAVIndexRegisterMark. A chain of class tests thus depends on its order.
bool IsRecOrRegisterStartMark(uint32_t k) { return in(k, 0x2100, 0x2103) || in(k, 0x2200, 0x2203); }
bool IsFormatMark(uint32_t k) { return in(k, 0x3100, 0x3103); }
bool IsAVIndexFileFormatMark(uint32_t k) { return in(k, 0x3200, 0x3202); }
bool IsAVIndexFileRescueMark(uint32_t k) { return in(k, 0x4100, 0x4102) || k == 0x4201; }
bool IsAVIndexFileTouchMark(uint32_t k) { return in(k, 0x4200, 0x4201); }

namespace {
// True when the kind's name begins with prefix. A name shorter than the prefix is not read past
// its end, since its terminator differs from the prefix character and stops the loop. An unlisted
// kind gives "Unknown MarkType", which fails at the first letter of a MARK_ prefix.
bool name_has(uint32_t k, const char* prefix) {
    const char* n = MarkTypeToStr(k);
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        if (n[i] != prefix[i]) return false;
    }
    return true;
}
}  // namespace

// 0x3103 is tested by number because its name starts with MARK_FORMAT_. The prefix also takes in
// playlist, dubbing and repair kinds, such as 0x2500, 0x7100 and 0x5100.
bool IsAvcHdMark(uint32_t k) { return name_has(k, "MARK_AVCHD_") || k == MARK_FORMAT_AVCHD_START; }
bool IsM2psMark(uint32_t k) { return name_has(k, "MARK_M2PS_"); }
bool IsDcfMark(uint32_t k) { return name_has(k, "MARK_DCF_"); }

uint32_t ContentTypeOfMark(uint32_t k) {
    // The three tests exclude one another, so their order does not affect the result. Examples:
    // 0x2102 (MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED) is SD, 0x2103 is STILL, and 0x2600, whose
    // name carries no format, is UNKNOWN.
    if (IsAvcHdMark(k)) return CONTENT_TYPE_HD;
    if (IsM2psMark(k)) return CONTENT_TYPE_SD;
    if (IsDcfMark(k)) return CONTENT_TYPE_STILL;
    return CONTENT_TYPE_UNKNOWN;
}
