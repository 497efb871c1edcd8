// The AV index accessor: the object through which the still-camera side works on the AV
// index of one medium (CS_AviAcsr), its internal error codes, and its helpers: the file
// interface (CS_AviFileIf), the counted allocation (CS_AviMem) and the date-time record.
//
// So far the file interface's find over the medium's folders and the counted allocation
// work; the accessor's operations answer INT_ERCD_INTERNAL until the accessor is built.
// avindex/README.md lists the names older callers use and the names here they map onto.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- internal error codes (the result of every accessor operation) ------------------------

constexpr uint32_t INT_ERCD_OK = 0x000;
constexpr uint32_t INT_ERCD_KERNEL = 0x101;
constexpr uint32_t INT_ERCD_DRIVER = 0x102;
constexpr uint32_t INT_ERCD_MALLOC = 0x103;
constexpr uint32_t INT_ERCD_CANCELED = 0x201;
constexpr uint32_t INT_ERCD_INVALID_PARAM = 0x202;
constexpr uint32_t INT_ERCD_UNINIT = 0x203;
constexpr uint32_t INT_ERCD_AREA_FULL = 0x204;
constexpr uint32_t INT_ERCD_ID_FULL = 0x205;
constexpr uint32_t INT_ERCD_TIMEOUT = 0x206;
constexpr uint32_t INT_ERCD_CANNOT_ACCEPT = 0x207;
constexpr uint32_t INT_ERCD_SEQUENCE = 0x208;
constexpr uint32_t INT_ERCD_MODE = 0x209;
constexpr uint32_t INT_ERCD_INTERNAL = 0x20A;
constexpr uint32_t INT_ERCD_NOT_SUPPORTED = 0x20B;
constexpr uint32_t INT_ERCD_AVI_UNCONFORM = 0x601;
constexpr uint32_t INT_ERCD_NO_AVI_THUMBNAIL = 0x602;
constexpr uint32_t INT_ERCD_NO_AVI_FILE = 0x603;
constexpr uint32_t INT_ERCD_AVI_INVALID_FORMAT = 0x604;
constexpr uint32_t INT_ERCD_AVI_UNSUPPORT_FORMAT = 0x605;
constexpr uint32_t INT_ERCD_AVI_INVALID_STATUS = 0x606;
constexpr uint32_t INT_ERCD_REG_INVALID_FILE = 0x607;
constexpr uint32_t INT_ERCD_ALL_CONTENT_UNCONFORM = 0x608;
constexpr uint32_t INT_ERCD_AVI_MEDIUM_FULL = 0x609;

// File-interface results that callers test by value.
constexpr uint32_t INT_ERCD_NO_MORE_FILES = 0x2109;    // a find matched nothing (more)
constexpr uint32_t CS_AVI_FILE_ERR_NO_ENTRY = 0x210F;  // also "nothing (more)" for a find
constexpr uint32_t INT_ERCD_NOT_IMPLEMENTED = 0x210B;  // a file operation without implementation
constexpr uint32_t CS_AVI_FILE_ERR_PARAM = 0x1017;  // an open mode or seek origin out of range

// ---- records ------------------------------------------------------------------------------

// The AV-index date-time record, the form in which the index stores times.
struct CS_AviDateTime {
    int16_t timeZone;  // minutes east of UTC
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};

// Entry kinds of the find and status records; the file system's other kinds leave the
// field as it was.
constexpr uint32_t CS_AVI_ENTRY_FILE = 0;
constexpr uint32_t CS_AVI_ENTRY_FOLDER = 1;

constexpr size_t kCsAviNameSize = 256;
constexpr size_t kCsAviFindContextSize = 2084;

// The find record: one entry of a search, and the search's own context, which travels
// with the record from FindFirst to each FindNext (so searches can alternate).
struct CS_AviFindInfo {
    uint8_t reserved;             // not passed to the file system
    char name[kCsAviNameSize];    // NUL-terminated
    uint32_t kind;                // CS_AVI_ENTRY_FILE or CS_AVI_ENTRY_FOLDER
    uint8_t attributes[4];        // read-only, hidden, system, archive
    uint8_t moreAttributes;
    uint64_t size;
    CS_AviDateTime dateTime[3];   // modification, creation, access
    uint8_t context[kCsAviFindContextSize];
    uint8_t trailer[16];
};
constexpr int kCsAviModified = 0;
constexpr int kCsAviCreated = 1;
constexpr int kCsAviAccessed = 2;

// The status record of one path.
struct CS_AviFileStat {
    uint32_t kind;
    uint8_t attributes[4];
    uint8_t moreAttributes;
    uint64_t size;
    CS_AviDateTime dateTime[3];
};

// ---- the file interface -------------------------------------------------------------------

// The file-system door of the AV index side. Results are AV index library codes: 0, or
// the file system's failure converted. All members are static and may be called from any
// thread; the finds are serialised among themselves.
class CS_AviFileIf {
public:
    static uint32_t Init();
    static uint32_t Fin();
    // Modes 0, 2, 3, 4; any other: CS_AVI_FILE_ERR_PARAM.
    static uint32_t Open(const char* path, uint32_t mode, void** handle);
    static uint32_t Close(void* handle, uint32_t force);
    static uint32_t CloseNoForce(void* handle);
    static uint32_t Read(void* handle, void* buffer, uint32_t size, uint32_t* count);
    static uint32_t Write(void* handle, const void* buffer, uint32_t size, uint32_t* count);
    static uint32_t Seek(void* handle, int64_t offset, uint32_t origin, uint64_t* position);
    static uint32_t GetFileSize(void* handle, uint64_t* size);
    static uint32_t Stat(const char* path, CS_AviFileStat* stat);
    static uint32_t Remove(const char* path);
    static uint32_t Mkdir(const char* path);
    static uint32_t Chmod(const char* path, uint32_t attributes);
    static uint32_t GetMediaRemainRaw(const char* path, uint32_t values[4]);
    static uint32_t GetMediaRemainInfo(const char* path, uint64_t values[4]);
    // The first entry matching the pattern ("FOLDER/*", "FOLDER/NAME.EXT", "*" and "?"
    // in the last part), into the record; 0, INT_ERCD_NO_MORE_FILES when nothing
    // matches or the folder does not exist, or another file code.
    static uint32_t FindFirst(const char* pattern, CS_AviFindInfo* info);
    // The next entry of the search the record carries; INT_ERCD_NO_MORE_FILES at
    // its end.
    static uint32_t FindNext(CS_AviFindInfo* info);
    static uint32_t CalendarTimeToDateTime(int64_t secondsSince1970, CS_AviDateTime* out);
};

// ---- counted allocation -------------------------------------------------------------------

// Plain, non-throwing allocation; every request's size is counted, whether it succeeded
// or not. Memory is released with the ordinary delete operators.
class CS_AviMem {
public:
    static void* New(size_t size, const char* name = nullptr);
    static void* NewArray(size_t size, const char* name = nullptr);
    static uint32_t GetReqMemSize();
    // A hook for tests: the n-th request from now (1 = the next) fails; 0 turns it off.
    static void FailNth(uint32_t n);
};

// ---- the accessor -------------------------------------------------------------------------

struct CS_AviAcsrInitParam;

// One accessor per medium. Every operation carries an API code, passes the accessor's
// mode check and returns an internal error code.
class CS_AviAcsr {
public:
    CS_AviAcsr();
    ~CS_AviAcsr();

    uint32_t Init(const CS_AviAcsrInitParam* param);                                      // 2
    uint32_t FormatAVIndex(const uint8_t* idTail, uint32_t formatMode);                    // 216
    uint32_t AddBurstShotGroup(const CS_AviDateTime* time, uint32_t* groupEntry);          // 265
    uint32_t BreakupBurstShotGroup(uint32_t groupEntry);                                   // 266
    uint32_t GetGroupState(uint32_t groupEntry, uint8_t* flag, uint32_t* value);           // 269
    uint32_t CheckGroupMember(uint32_t groupEntry, uint32_t contentEntry, uint8_t* isMember,
                              uint8_t* heldExplicitly);                                    // 269
    uint32_t AddGroupMember(uint32_t groupEntry, uint32_t contentEntry);                   // 270
    uint32_t RemoveGroupMember(uint32_t groupEntry, uint32_t contentEntry);                // 271
    uint32_t UpdateGroupEntry(uint32_t groupEntry);                                        // 272
};
