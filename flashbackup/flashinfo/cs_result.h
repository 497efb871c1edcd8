// Result codes of the content-storage layer and the texts of the small enumerations the
// flash-info accessor prints; the mark kinds and process types of the flash mark journal
// with their classes.
#pragma once

#include <cstdint>

#include "avindex/port/avi_port_services.h"

// The flash store's own codes (the rest are with the AV index accessor).
constexpr uint32_t INT_ERCD_FATAL = 0x2201;
constexpr uint32_t INT_ERCD_DATA_BROKEN = 0x2202;
// These codes form the last run of the name table in cs_result.cpp; a new one has to be added in
// both places or it prints as unknown.
constexpr uint32_t INT_ERCD_EMPTY_SECTOR = 0x2203;
// Not enough records, and not enough room (or a record number past the capacity).
constexpr uint32_t INT_ERCD_NO_EXIST = 0x2012;
// Lies inside the run that starts at 0x2001: 0x2019 - 0x2001 = 24, the offset of INT_ERCD_OVER_MAX
// in that list.
constexpr uint32_t INT_ERCD_OVER_MAX = 0x2019;

// Like the functions below, accepts any number and returns a string literal, so the result can go
// straight to a %s.
const char* IntErCdToStr(uint32_t code);
const char* FmtModeToStr(uint32_t value);
const char* AviRestoreInfoToStr(uint32_t value);
const char* AviRestoreTypeToStr(uint32_t value);
const char* AviRescueInfoToStr(uint32_t value);
const char* AviRescueTypeToStr(uint32_t value);
const char* AvcHdStateToStr(uint32_t value);
const char* AVIndexSizeInfoToStr(uint32_t value);
const char* SalvageInfoToStr(uint32_t value);
const char* ContentTypeToStr(uint32_t value);
// Any value other than 0 reads as "true", not just 1.
const char* BoolToStr(uint32_t value);

// The small common base of the content-storage classes: one 32-bit value, kept by Init.
// Init and the destructor say so under error-level debug output; nothing is released.
class CS_Common {
public:
    CS_Common() = default;
    // Virtual, so deleting a derived object through a CS_Common pointer runs the derived
    // destructor first and then this one.
    virtual ~CS_Common();
    uint32_t Init(uint32_t value);
    uint32_t Value() const { return m_value; }

private:
    // Reads as 0 until Init is called, so Value() cannot tell an object without Init from one
    // given 0.
    uint32_t m_value = 0;
};

// The numbers are positions in the name list of SalvageInfoToStr; keep both in the same order.
enum SalvageInfo : uint32_t { SLVG_CANNOT = 0, SLVG_NO_NEED = 1, SLVG_NEED = 2 };
// ContentTypeOfMark returns these values, with CONTENT_TYPE_UNKNOWN for kinds tied to no content
// type; 0 means HD, so a zeroed field does not read as unknown.
enum ContentType : uint32_t {
    CONTENT_TYPE_HD = 0,
    CONTENT_TYPE_SD = 1,
    CONTENT_TYPE_STILL = 2,
    CONTENT_TYPE_UNKNOWN = 3
};
// A zeroed field reads as CANNOT, unlike AviRestoreType below, where 0 is UNKNOWN.
enum AviRestoreInfo : uint32_t { AVIRSTR_INFO_CANNOT = 0, AVIRSTR_INFO_NO_NEED = 1, AVIRSTR_INFO_NEED = 2 };
enum AviRestoreType : uint32_t {
    AVIRSTR_TYPE_UNKNOWN = 0,
    AVIRSTR_TYPE_ORIGINAL_RESTORE = 1,
    AVIRSTR_TYPE_BACKUP_RESTORE = 2
};

// Process types; kProcNone for data of no process.
constexpr uint32_t PROC_MOVIE1 = 0;
constexpr uint32_t PROC_MOVIE2 = 1;
constexpr uint32_t PROC_STILL = 2;
// Outside the range of the three types, so it must not be used as an index into per-process data.
constexpr uint32_t kProcNone = 0xffff;

// An enumerator without a number is the previous one plus 1, so MARK_WRONG_IDLE is 0x1001. Add new
// kinds at the end of a run: one put in the middle renumbers those after it, while the name lists
// and the hexadecimal ranges of the class tests in cs_result.cpp stay as they were.
enum MarkType : uint32_t {
    MARK_NULL = 0x0000,
    MARK_NORMAL_IDLE = 0x1000,
    MARK_WRONG_IDLE,
    MARK_NORMAL_UNMOUNT = 0x1100,
    MARK_INIT_UNMOUNT,
    MARK_AVINDEX_FILE_RESTORE_UNMOUNT,
    MARK_AVINDEX_FILE_FORMAT_UNMOUNT,
    MARK_UNCONFORMED_UNMOUNT,
    MARK_AVCHD_CONTENT_REC_START = 0x2100,
    MARK_M2PS_CONTENT_REC_START,
    // Has the value 0x2102 and is therefore within the ranges of IsContentOperationMark and
    // IsRecOrRegisterStartMark, though its name does not end in START.
    MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED,
    MARK_DCF_CONTENT_REC_START,
    MARK_AVCHD_CONTENT_REGISTER_START = 0x2200,
    MARK_M2PS_CONTENT_REGISTER_START,
    MARK_M2PS_AUTO_DIVIDE_CONTENT_REGISTER_START,
    MARK_DCF_CONTENT_REGISTER_START,
    MARK_AVCHD_CONTENT_DELETE_START = 0x2300,
    MARK_M2PS_CONTENT_DELETE_START,
    MARK_M2PS_AUTO_DIVIDE_CONTENT_DELETE_START,
    MARK_DCF_CONTENT_DELETE_START,
    MARK_AVCHD_CONTENT_REG_RELEASE_START = 0x2400,
    MARK_M2PS_CONTENT_REG_RELEASE_START,
    MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_RELEASE_START,
    MARK_DCF_CONTENT_REG_RELEASE_START,
    MARK_AVCHD_CONTENT_DIVIDE_START = 0x2450,
    MARK_M2PS_CONTENT_DIVIDE_START,
    MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START,
    MARK_AVCHD_CONTENT_REG_DIVIDE_START = 0x2460,
    MARK_M2PS_CONTENT_REG_DIVIDE_START,
    MARK_M2PS_CONTENT_REG_DIVIDE_RELEASE_START,
    MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_DIVIDE_START,
    MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_SIMPLE_DIVIDE_START,
    MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_DIVIDE_RELEASE_START,
    MARK_AVCHD_PL_CONTENT_REGISTER_START = 0x2500,
    MARK_M2PS_PL_CONTENT_REGISTER_START,
    MARK_AVCHD_PL_CONTENT_REGISTER_ALL_START,
    MARK_M2PS_PL_CONTENT_REGISTER_ALL_START,
    MARK_AVCHD_PL_CONTENT_REGISTER_DATE_START,
    MARK_M2PS_PL_CONTENT_REGISTER_DATE_START,
    MARK_AVCHD_PL_CONTENT_REG_RELEASE_START = 0x2510,
    MARK_M2PS_PL_CONTENT_REG_RELEASE_START,
    MARK_AVCHD_PL_CONTENT_REG_RELEASE_ALL_START,
    MARK_M2PS_PL_CONTENT_REG_RELEASE_ALL_START,
    MARK_AVCHD_PL_CONTENT_REG_MOVE_START = 0x2520,
    MARK_M2PS_PL_CONTENT_REG_MOVE_START,
    MARK_BACKUP_START = 0x2600,
    MARK_AVCHD_CONTENT_MARKING_DATA_INSERT_START = 0x2700,
    MARK_M2PS_CONTENT_MARKING_DATA_INSERT_START,
    MARK_AVCHD_CONTENT_TCUB_INFO_REG_START,
    MARK_M2PS_CONTENT_TCUB_INFO_REG_START,
    MARK_FORMAT_FULL_START = 0x3100,
    MARK_FORMAT_QUICK_START,
    MARK_FORMAT_AVINDEX_START,
    MARK_FORMAT_AVCHD_START,
    MARK_AVINDEX_FILE_FORMAT_START = 0x3200,
    MARK_AVINDEX_FILE_AVCHD_FORMAT_START,
    MARK_AVINDEX_FILE_FORMAT_BACKUP_START,
    MARK_AVINDEX_FILE_ORG_RESCUE_START = 0x4100,
    MARK_AVINDEX_FILE_BCK_RESCUE_START,
    MARK_AVINDEX_FILE_SIZE_FULL_RESCUE_START,
    MARK_AVINDEX_FILE_TOUCH_START = 0x4200,
    // 0x4201 satisfies both IsAVIndexFileRescueMark and IsAVIndexFileTouchMark; 0x4200 satisfies
    // the touch test alone.
    MARK_AVINDEX_FILE_RESCUE_BACKUP_START,
    MARK_AVCHD_INCONSISTENCY_REPAIR_START = 0x5100,
    MARK_M2PS_INCONSISTENCY_REPAIR_START,
    MARK_DCF_INCONSISTENCY_REPAIR_START,
    MARK_INCONSISTENCY_REPAIR_BACKUP_START = 0x5200,
    MARK_CONTENT_REC_IDLE = 0x6100,
    MARK_CONTENT_DUBBING_IDLE = 0x6200,
    MARK_AVCHD_DUBBING_START = 0x7100,
    MARK_M2PS_DUBBING_START,
    MARK_DCF_DUBBING_START,
    MARK_AVCHD_DUBBING_CONTENT_REGISTER_START = 0x7200,
    MARK_M2PS_DUBBING_CONTENT_REGISTER_START,
    MARK_DCF_DUBBING_CONTENT_REGISTER_START,
    MARK_DUBBING_BACKUP_START = 0x7300,
    MARK_AVINDEX_FILE_CONTENT_REG_START = 0x7400,
    // 0x7401, a backup start, whereas its neighbour 0x7400 is an index registration.
    MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START,
    MARK_HIGHLIGHT_PLAYLIST_REGISTER_START = 0x8100,
    MARK_HIGHLIGHT_PLAYLIST_DELETE_START,
};

// Also the basis of the content-type tests below, which compare the start of the returned name.
const char* MarkTypeToStr(uint32_t kind);
const char* ProcTypeToStr(uint32_t type);

// Classes of kinds (exact sets).
bool IsIdleMark(uint32_t k);
bool IsUnmountMark(uint32_t k);
// Exactly the union of IsIdleMark and IsUnmountMark: 0x1000, 0x1001 and 0x1100 to 0x1104.
bool IsBaseMark(uint32_t k);
bool IsContentIdleMark(uint32_t k);
bool IsContentOperationMark(uint32_t k);
bool IsAVIndexRegisterMark(uint32_t k);
bool IsBackupStartMark(uint32_t k);
bool IsRecOrRegisterStartMark(uint32_t k);
bool IsFormatMark(uint32_t k);
bool IsAVIndexFileFormatMark(uint32_t k);
bool IsAVIndexFileRescueMark(uint32_t k);
bool IsAVIndexFileTouchMark(uint32_t k);
// Decided by name prefix, plus MARK_FORMAT_AVCHD_START. MARK_AVINDEX_FILE_AVCHD_FORMAT_START
// (0x3201) does not match, because AVCHD stands later in its name.
bool IsAvcHdMark(uint32_t k);
bool IsM2psMark(uint32_t k);
bool IsDcfMark(uint32_t k);
// The content type of an operation kind: HD, SD, STILL or UNKNOWN.
uint32_t ContentTypeOfMark(uint32_t k);
