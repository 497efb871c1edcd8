// The services every layer of the AV index stands on, from the media database library up:
// the accessor's internal error codes and their conversions, the date-time, find and status
// records, the file interface onto the media core's file layer (CS_AviFileIf), the counted
// allocation and memory-mode object (CS_AviMem), the binary log and its console prints, the
// managed memory and string routines, the clock and stopwatches, the media's set
// definitions with their marker files, the code texts and the consistency judge. The
// accessor (avindex/acsr/avi_acsr.h) and the layers below it include this header; none of
// these services calls a layer above.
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

// File-interface results that callers test by value (the library codes of the media core's
// file results by the conversion table, but for the interface's own refusal 0x1017).
constexpr uint32_t INT_ERCD_NO_MORE_FILES = 0x2109;    // a find matched nothing (more): 0x1008
constexpr uint32_t CS_AVI_FILE_ERR_NO_ENTRY = 0x210F;  // no such name (0x100D), "nothing" for a find
constexpr uint32_t INT_ERCD_NOT_IMPLEMENTED = 0x210B;  // a file operation without implementation
constexpr uint32_t CS_AVI_FILE_ERR_PARAM = 0x1017;  // an open mode or seek origin out of range
constexpr uint32_t CS_AVI_FILE_ERR_EOF = 0x2105;      // a read at the end of the file: 0x1004
constexpr uint32_t CS_AVI_FILE_ERR_FULL = 0x200B;     // the medium has no room left: 31
constexpr uint32_t CS_AVI_FILE_ERR_GENERAL = 0x2101;  // refused (0x1000): a host file's failure
constexpr uint32_t CS_AVI_FILE_ERR_INVALID = 0x2006;  // the media core's invalid parameter: 5
constexpr uint32_t CS_AVI_FILE_ERR_PROTECTED = 0x2107;  // the medium is write-protected: 0x1006
constexpr uint32_t CS_AVI_FILE_ERR_NO_MEDIUM = 0x2009;  // the medium is gone: 29

// Code tests and conversions between the library's codes, the media core's file results
// and the internal codes: a library result or file code into an internal code, and the
// table between file results and the library's file codes (0x2116: no row).
bool CS_IsAviError(uint32_t code);
// A library code of the file interface's range: (code & 0xFF00) is 0x2000 or 0x2100.
bool CS_AviIsLibError(uint32_t code);
uint32_t CS_AviToIntErrCd(uint32_t code);
uint32_t CS_AviLibErrToFileErr(uint32_t libraryCode);
uint32_t CS_AviFileErrToLibErr(uint32_t fileResult);
uint32_t CS_AviFileErrToIntErrCd(uint32_t fileResult);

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

// The index files' state as the accessor and its engines keep it: 0 UNKNOWN, 1 NORMAL,
// 2 NEED_FORMAT, 3 NEED_ORIGINAL_RESTORE, 4 NEED_BACKUP_RESTORE (stored unchecked).
class CS_AviFileState {
public:
    static constexpr uint32_t UNKNOWN = 0;
    static constexpr uint32_t NORMAL = 1;
    static constexpr uint32_t NEED_FORMAT = 2;
    static constexpr uint32_t NEED_ORIGINAL_RESTORE = 3;
    static constexpr uint32_t NEED_BACKUP_RESTORE = 4;
    void Init() { m_state = UNKNOWN; }
    uint32_t GetState() const { return m_state; }
    void SetState(uint32_t state) { m_state = state; }
    const char* GetStateStr() const;

private:
    uint32_t m_state = UNKNOWN;
};

// ---- the file interface -------------------------------------------------------------------

// The media core's file layer (MprFileIf) as the file interface calls it: its operations
// with their media-core file results (0 success, else a failure the conversion table
// turns into a library code) and its own status and find records. The media core's start
// installs its MprFileIf (MprFileIf::InstallAviFileLayer); a host machine without a media
// core installs one of its own. Serves says whether a path is on one of its media.
struct CS_AviMprStat;
struct CS_AviMprFindInfo;
struct CS_AviFileLayer {
    bool (*Serves)(const char* path);
    uint32_t (*Open)(const char* path, uint32_t mode, uint32_t* handle);
    uint32_t (*Close)(uint32_t handle, uint32_t force);
    uint32_t (*Read)(uint32_t handle, void* buffer, uint32_t size, uint32_t* done);
    uint32_t (*Write)(uint32_t handle, const void* buffer, uint32_t size, uint32_t* done);
    uint32_t (*Seek)(uint32_t handle, int64_t offset, uint32_t origin, uint64_t* position);
    uint32_t (*GetFileSize)(uint32_t handle, uint64_t* size);
    uint32_t (*Stat)(const char* path, CS_AviMprStat* stat);
    uint32_t (*Remove)(const char* path);
    uint32_t (*Mkdir)(const char* path);
    uint32_t (*Chmod)(const char* path, uint8_t attributes);
    // Megabytes: the medium's size, its free space, and the free space for movies and for stills.
    uint32_t (*GetMediaRemainInfo)(const char* path, uint64_t megabytes[4]);
    uint32_t (*FindFirst)(const char* pattern, CS_AviMprFindInfo* info);
    uint32_t (*FindNext)(CS_AviMprFindInfo* info);
};

// The media core's status and find records (MprFileIf's MPR::Stat and MPR::_FindInfo, which
// the installed layer hands through as they are): the file interface copies them field by
// field into its own records and back. A date-time is the AV-index date-time record's nine
// bytes and one more.
struct CS_AviMprDateTime {
    uint8_t bytes[10];
};
struct CS_AviMprStat {
    uint32_t isDirectory;
    uint8_t attribute[5];  // hidden, not relocatable, archive, system, read-only
    uint64_t size;
    CS_AviMprDateTime creation, modification, access;
};
struct CS_AviMprFindInfo {
    char name[256];
    uint32_t isDirectory;
    uint8_t attribute[5];
    uint64_t size;
    CS_AviMprDateTime creation, modification, access;
    uint8_t context[2124];  // the media's search state, handed back unchanged
    char prefix[16];        // the medium's path prefix: FindNext finds its manager by it
};

// The file-system door of the AV index side: every call goes to the media core's file layer
// (operation number, watchdog code, a failure's log records, the result converted by the 63
// rows into a library code). Results are AV index library codes. All members are static and
// may be called from any thread; the finds are serialised among themselves. A path no
// installed layer serves is a folder of the host sandbox, which only the find serves (the
// other operations answer INT_ERCD_INTERNAL there).
class CS_AviFileIf {
public:
    // The media core's file layer (none: null; kept, not copied).
    static void SetFileLayer(const CS_AviFileLayer* layer);
    static const CS_AviFileLayer* GetFileLayer();
    // A path on a medium of the installed layer.
    static bool IsMediumPath(const char* path);
    static uint32_t Init();
    static uint32_t Fin();
    // Modes 0, 2, 3, 4; any other: CS_AVI_FILE_ERR_PARAM, without a call or a record.
    static uint32_t Open(const char* path, uint32_t mode, void** handle);
    static uint32_t Close(void* handle, uint32_t force);
    static uint32_t CloseNoForce(void* handle);
    static uint32_t Read(void* handle, void* buffer, uint32_t size, uint32_t* count);
    static uint32_t Write(void* handle, const void* buffer, uint32_t size, uint32_t* count);
    // Origins 0, 1, 2; any other: CS_AVI_FILE_ERR_PARAM. A position past the end is kept:
    // a read there finds the end, the next write fills the gap with zero bytes first.
    static uint32_t Seek(void* handle, int64_t offset, uint32_t origin, uint64_t* position);
    static uint32_t GetFileSize(void* handle, uint64_t* size);
    // The record is converted whatever the media core answered.
    static uint32_t Stat(const char* path, CS_AviFileStat* stat);
    static uint32_t Remove(const char* path);
    static uint32_t Mkdir(const char* path);
    // Only read-only, hidden, system (bits 0-2) and archive (bit 5) are passed.
    static uint32_t Chmod(const char* path, uint32_t attributes);
    // The media core's four figures (megabytes), and the same in bytes.
    static uint32_t GetMediaRemainRaw(const char* path, uint32_t values[4]);
    static uint32_t GetMediaRemainInfo(const char* path, uint64_t values[4]);
    // The first entry matching the pattern into the record, whatever the answer; 0,
    // INT_ERCD_NO_MORE_FILES when nothing matches, or another file code. The search's
    // context travels in the record, so searches can alternate; a record whose context was
    // overwritten since is refused (0x2006, the media core's invalid parameter) before the
    // media core sees it. On the host sandbox: "FOLDER/*", "FOLDER/NAME.EXT", "*" and "?" in
    // the last part.
    static uint32_t FindFirst(const char* pattern, CS_AviFindInfo* info);
    static uint32_t FindNext(CS_AviFindInfo* info);
    static uint32_t CalendarTimeToDateTime(int64_t secondsSince1970, CS_AviDateTime* out);
    // Prints the last API code and the watchdog word.
    static void PrintStatus();
    // The number of the file operation last started and the watchdog code of the one in
    // progress (0: none).
    static uint32_t GetApiCode();
    static uint32_t GetWatchDog();
};

// ---- counted allocation -------------------------------------------------------------------

// Plain, non-throwing allocation; every request's size is counted, whether it succeeded
// or not. Memory is released with the ordinary delete operators.
class CS_AviAcsr;
class CS_AviLog;

class CS_AviMem {
public:
    static void* New(size_t size, const char* name = nullptr);
    static void* NewArray(size_t size, const char* name = nullptr);
    static uint32_t GetReqMemSize();
    // The library region for the editor, the repairer or the agent of an accessor, taken
    // before the engine is created (the editor's and the agent's from the front of the
    // library area, the repairer's from the back), with the library's managed memory laid
    // over it and the accessor's backup cache slice; INT_ERCD_INTERNAL when none is had.
    static uint32_t SetEditorMemory(CS_AviAcsr* accessor, uint32_t size);
    static uint32_t SetRepairerMemory(CS_AviAcsr* accessor, uint32_t size);
    static uint32_t SetAgentMemory(CS_AviAcsr* accessor, uint32_t size);
    // A hook for tests: the n-th request from now (1 = the next) fails; 0 turns it off.
    static void FailNth(uint32_t n);

    // The accessor's memory-mode object: its heap, the size requested for it and the log
    // its errors go to.
    void SetLog(CS_AviLog* log) { m_pLog = log; }
    // Writes an error record (module 4) when a log is set, and gives the error back.
    uint32_t ReturnError(uint32_t error, uint32_t function, uint32_t line);
    uint32_t GetHeapSize() const { return m_heapSize; }
    void* GetHeapAddress() const { return m_pHeap; }
    uint32_t GetRequestedSize() const { return m_reqSize; }

private:
    friend class CS_AviAcsrMgr;
    // The library region for an engine: placed by the manager, laid out for the library.
    uint32_t SetMemory(CS_AviAcsr* accessor, uint32_t function, uint32_t direction, uint32_t size);

    uint32_t m_heapSize = 0;
    void* m_pHeap = nullptr;
    uint32_t m_reqSize = 0;
    CS_AviLog* m_pLog = nullptr;
};

// The binary AV-index log: fixed 24-byte records on "/dev/blog_avi". An object carries its
// log id (200 the default); the class keeps the device and the level above which records
// are dropped (2 at first). Until the device is opened every write does nothing.
class CS_AviLog {
public:
    // Device type 2 -> 201, 3 -> 202, 5 -> 203, 7 -> 206, any other -> 200.
    void SetLogId(uint32_t deviceType);
    uint32_t GetLogId() const { return m_logId; }
    static void SetLevel(int32_t level);
    static int32_t GetLevel();
    static void Open(void* debugMessageHandle);
    static void Close();
    // Five values, or for kind 1 a text pointer as the first value.
    static void WriteRecord(uint32_t code, uint32_t logId, uint32_t level, uint32_t kind, uint32_t continuation,
                            const uintptr_t values[5]);
    // Up to 15 values as a value group (kind 0).
    static void WriteValues(uint32_t code, uint32_t logId, uint32_t level, uint32_t count, const uint32_t* values);
    void LogEvent(uint32_t code, uint32_t level, uint32_t count, const uint32_t* values);
    static void Log(uint32_t code, uint32_t logId, uint32_t level, uint32_t count, const uint32_t* values);
    static void LogText(uint32_t code, uint32_t logId, uint32_t level, const char* text);
    void LogOwnText(uint32_t code, uint32_t level, const char* text);
    void LogParam(uint32_t module, uint32_t item, uint32_t value);
    static void LogParamDefault(uint32_t module, uint32_t item, uint32_t value);
    void LogFuncCall(uint32_t module, uint32_t function);
    static void LogFuncCallDefault(uint32_t module, uint32_t function);
    static void LogLibError(uint32_t module, uint32_t function, uint32_t error, uint32_t line);
    void LogError(uint32_t module, uint32_t function, uint32_t error, uint32_t line);
    // Named by the library's stdio port, no owner yet: WriteValues on the log object's id.
    static void WriteInstValues(uint32_t code, const CS_AviLog* log, uint32_t level, uint32_t count,
                                const uint32_t* values);

private:
    uint32_t m_logId = 200;
};

class CS_AviSetDef;
struct MonCmdTbl;

class CS_AviMon {
public:
    // The accessors the console knows (two slots): a slot is taken in order and only the
    // last one taken is given back.
    static void RegistAcsr(CS_AviAcsr* accessor, CS_AviSetDef* setDef);
    static void UnregistAcsr(const CS_AviAcsr* accessor);
    static void ResetRegistry();
    static uint32_t GetRegistCount();
    static CS_AviAcsr* GetRegistAcsr(uint32_t slot);
    // The console's display mode and its echo of function calls.
    static uint8_t m_DispFlg;
    static uint8_t m_DispApiCall;

    static void PrintMsg(const char* text, uint32_t value, uint8_t plainFlag);
    static void PrintError(const char* text, uint32_t value);
    static void PrintDecimal(const char* text, uint32_t value);
    static void PrintDateTime(const char* text, const CS_AviDateTime* dateTimeRecord);
    static void PrintBracket(const char* text, const char* name);
    static void EchoFuncCall(uint32_t module, uint32_t function);
    static void EchoError(uint32_t module, uint32_t function, uint32_t error, uint32_t line);
    static void PutParamValue(uint32_t parameterCode, uint32_t value);
    static void PutFuncError(uint32_t module, uint32_t function, uint32_t error, uint32_t line);
    static void PutFunc(uint32_t module, uint32_t function);
    static void PutFuncErrorShort(uint32_t module, uint32_t function, uint32_t error);
    static const char* GetParamText(uint32_t code);
    static const char* GetFuncText(uint32_t module, uint32_t function);
    static const char* GetErrorText(uint32_t module, uint32_t error);

    // ---- the accessor's debug console: "AVI <command> ..." under the still-camera monitor's
    // "AVI" command. The commands act on the accessor of the selected registry slot.
    static uint16_t GetCurrentId();
    // The handler of the monitor's row, given the row's own word first.
    static int SubCmd(long argc, char** argv);
    // Hands the row's handler to the still-camera monitor (once the media core's console
    // runs, at each of its starts, which also registers the monitor's filter group "AVI"
    // again), and takes it back.
    static void InstallConsole();
    static void RemoveConsole();
    // 24 rows and the end row. Row 23 repeats the name "INFO" with the handler of DUMP: the
    // look-up takes the first match, so it only shows in the help listings.
    static const MonCmdTbl m_subCmdTable[25];
    // Receives the content paths of INFO, NEXT, PREV, REG and TEST.
    static char m_fileAccessPath[100];
    // The working date-time of TIME and REG.
    static CS_AviDateTime m_timeVal;
};

// The accessor's door to the facts of its index that the flash-info journal keeps: the
// difference-dubbing records, the GRec information (its flash form: 64 bytes), the three
// The managed memory block of one accessor (a block table and a heap laid over a region the
// manager hands in) and the string routines of the accessor. Until a region is set (state
// 0) the memory operations refuse: null, 0. The heap is a stack: a block freed below the
// top leaves a hole that is reused only once every block above it is freed too.
class CS_AviStdlib {
public:
    void ResetManagedMemory(uint32_t regionSize, void* regionAddress, uint32_t blockCount);
    void* Malloc(uint32_t size);
    void* Calloc(uint32_t size);
    void Free(void* block);
    uint32_t GetRemainMemorySize();
    uint32_t GetMinRemainMemorySize();
    void DumpMemoryBlock();
    // The pending error word of the memory port.
    void SetError(uint32_t errorWord);
    uint32_t TakeError();  // returns it and clears it
    void ClearError();
    // Named by the library's memory port, no owner yet: a check point that does nothing.
    void MemoryCheckPoint(const char* text);
    // Every character c among the first n becomes "/" (and back); n is returned.
    static int32_t ReplaceCharToSlash(int32_t length, char* text, char character);
    static int32_t ReplaceSlashToChar(int32_t length, char* text, char character);
    static int32_t ToUpper(int32_t character);
    // 0..15, or -1 for a character that is no hexadecimal digit.
    static int32_t HexCharToValue(int32_t character);
    // The difference of the first two characters that differ ignoring case.
    static int32_t StrCmpNoCase(const char* a, const char* b);
    static uint32_t HexStrToValue(const char* text);
    // As HexStrToValue in base 10 with the same digits, so 'A'..'F' count as 10..15.
    static uint32_t DecStrToValue(const char* text);
    static char* ValueToDecStr(uint32_t value, char* buffer);
    static char* StrCpy(char* destination, const char* source);
    static char* StrCat(char* destination, const char* source);

private:
    // A table entry: the block's offset in the heap and its size; size 0 is a free entry.
    struct Block {
        uint32_t offset;
        uint32_t size;
    };
    uint32_t m_state = 0;  // 1 once a region is set
    uint32_t m_error = 0;
    Block* m_pBlockTable = nullptr;
    Block* m_pTableTop = nullptr;  // the first entry above the highest one in use
    uint32_t m_blockNum = 0;
    uint8_t* m_pHeap = nullptr;
    uint32_t m_heapSize = 0;
    uint32_t m_remainSize = 0;
    uint32_t m_minRemainSize = 0xFFFFFFFFu;
};

// The current date and time in the AV-index date-time record, and the clock's ticks.
class CS_AviTime {
public:
    // The clock's time record: the date-time record's values, zone and year in 32 bits.
    struct TimeRecord {
        int32_t timeZone;
        uint32_t year;
        uint32_t month;
        uint32_t day;
        uint32_t hour;
        uint32_t minute;
        uint32_t second;
    };
    // A null record: INT_ERCD_INTERNAL, nothing written.
    static uint32_t GetCurrentDateTime(CS_AviDateTime* dateTime);
    static uint32_t GetMicroSecond(uint32_t* microseconds);
    static uint32_t GetMilliSecond(uint32_t* milliseconds);
    static uint32_t GetDateTimeFromCalendarTime(int64_t secondsSince1970, CS_AviDateTime* dateTime);
    // 0, or 0x1012 when the camera clock gives no answer.
    static uint32_t ReadClock(TimeRecord* time);
    // The seconds as UTC, with the camera's time-zone offset; 0x1012 when they cannot be
    // split.
    static uint32_t SplitCalendarTime(int64_t secondsSince1970, TimeRecord* time);
    // Seconds and microseconds since 1970; always 0.
    static uint32_t ReadTimeOfDay(uint32_t* seconds, uint32_t* microseconds);
    // Writes the library-error record of module 5 and returns the error.
    static uint32_t ReturnError(uint32_t error, uint32_t function, uint32_t line);
};

// Two process-wide stopwatches for the console's timed calls: the label and the elapsed
// milliseconds (or microseconds) are printed in display mode. A Start while one runs keeps
// its start and takes the new label; a Stop without a Start answers 0 and prints nothing.
class CS_AviMilliStopWatch {
public:
    static void Start(const char* labelTextOr);
    static uint32_t Stop();
    static void StartComment(const char* textOrNull);
    static void EndComment();
    static uint32_t GetStartTime();
};

class CS_AviMicroStopWatch {
public:
    static void Start(const char* labelTextOr);
    static uint32_t Stop();
    static void StartComment(const char* textOrNull);
    static void EndComment();
    static uint32_t GetStartTime();
};

// A row of a medium's set table: an owner id and the AV index file id that belongs to it.
struct CS_AviSetRow {
    uint16_t ownerId;
    uint8_t avIndexFileId[12];
};

// An AV profile the index carries: 11 header words (word 0 the content kind: 0 still,
// 1 movie), the video block (13 words: 52, 'VPRF', 0, 0, codec, profile, sub-profile, two bit
// rates, two attribute words, width << 16 | height, aspect) and the audio block (11 words:
// 44, 'APRF', 0, 0, codec, profile, 0, two bit rates, sampling rate, channels).
struct CS_AviProfDef {
    uint32_t words[35];
};

// The sizes the library's memory, caches and new files take: 48 words, one record for the
// editor and one for the agent's and the repairer's checks.
struct CS_AviSizeSpec {
    uint32_t words[48];
};

// The constants of an AV index file set, the same for every medium.
struct CS_AviSetSpec {
    uint32_t formatWordA;            // 2048
    int16_t formatMajor;             // 2: the only major a property file may carry
    int16_t formatMinor;             // 266
    uint8_t reserved0[4];
    uint32_t optionBits;             // 0x40000000
    uint8_t reserved1[4];
    uint32_t formatWordB;            // 0xFFFFFFFF
    uint32_t durationTimeScale;      // 1000 units a second
    uint8_t reserved2[16];
    uint16_t indexInfoCode;          // 0x06FF
    uint8_t indexInfoName[16];
    uint8_t indexInfoMode;           // 2
    uint8_t indexInfoFlag;           // 0
    uint8_t categoryPairCount;       // 8
    uint8_t categoryPairs[8][2];     // {category code, value}
    uint8_t rootFolderCount;         // 2
    struct RootFolder {
        uint8_t kind;
        uint8_t nameLength;          // with the terminator
        char name[16];
    } rootFolders[2];
    char playListFolderName[16];
    uint16_t reserved3;
    uint32_t indexCreationValue;     // 128
    uint32_t reserved4;
    uint32_t propHeaderCheckValue;   // 1
    char origPropFileName[13];
    char bkupPropFileName[13];
    uint32_t reserved5;
    struct ThumbnailRecord {
        uint8_t format[2];           // the thumbnail header's format bytes
        uint16_t width, height;      // 160 x 120
        uint8_t bytes[2];
        uint16_t fullWidth, fullHeight;
        uint32_t dataLimit;          // largest thumbnail picture: 12288 bytes
        uint32_t checkValue;         // 1
    } thumbnail;
    char thumbPictFileName[16];
    uint32_t category1PlayLists;     // 1
    uint32_t category3PlayLists;     // 1
    uint32_t entryLimits[6];         // by kind 2, 1, 0, 3, 4, 5
    uint32_t typeLimits[2];          // by type 2, 1
};

// The initial sizes of the index files by the medium's capacity: the first row whose limit
// (megabytes) is not below the capacity.
struct CS_AviFileInitSize {
    uint32_t capacityLimitMb;
    uint32_t propFileSize;
    uint32_t thumbPictFileSize;
};
extern const CS_AviFileInitSize kCsAviFileInitSizeTable[6];

class CS_AviSetDef {
public:
    // Takes the owner id and the file id of the first set-table row that names it; an
    // owner id in no row sets no file id.
    void Init(uint32_t ownerId);
    uint32_t GetOwnerId();
    uint32_t GetProfDefCount();
    // A row past the count answers row 0 (with a console message).
    const CS_AviProfDef* GetProfDef(uint32_t rowIndex);
    uint32_t GetProfDefKind(uint32_t rowIndex);
    uint32_t GetPropFileSize();
    uint32_t GetThumbPictFileSize();
    static const CS_AviSetSpec* GetSetSpec();
    static const CS_AviSizeSpec* GetSizeSpec();
    static const CS_AviSizeSpec* GetSizeSpecForCheck();
    // Code 1: the first pair's value; another code: the value of the first of the other
    // pairs that carries it; none: 0.
    static uint32_t GetCategoryParam(uint32_t categoryCode);
    // The content categories the medium's index manages.
    virtual uint32_t GetManagedContCateFlags() = 0;
    // The medium's set table: its row count and a row (no range check).
    virtual uint32_t GetSetCount() = 0;
    virtual const CS_AviSetRow* GetSet(uint32_t index) = 0;
    virtual ~CS_AviSetDef() = default;
    void SetPropFileSize(uint32_t size);
    void SetThumbPictFileSize(uint32_t size);
    // 1 for one of the three index info names an index may not carry, else 0.
    static uint32_t IsRejectedIndexName(const uint8_t* v16ByteValue);
    // The owner's 12-byte id and the 4 bytes given.
    void MakeAvIndexFileId(const void* v4Bytes, void* v16Bytes);
    const uint8_t* GetAvIndexFileId12B() const { return m_avIndexFileId12B; }

protected:
    uint32_t m_aviProfDefCount = 0;
    uint32_t m_ownerId = 0;
    uint8_t m_avIndexFileId12B[12] = {};
    uint32_t m_propFileSize = 0;
    uint32_t m_thumbPictFileSize = 0;
};

// The set definitions of the media: the content categories each manages and its table of
// owner ids. The accessor creates the card's and the internal flash's.
#define CS_AVI_SET_DEF_CLASS(name)                              \
    class name : public CS_AviSetDef {                          \
    public:                                                     \
        uint32_t GetManagedContCateFlags() override;            \
        uint32_t GetSetCount() override;                        \
        const CS_AviSetRow* GetSet(uint32_t index) override;    \
        static const uint32_t s_managedContCateFlags;           \
    };
CS_AVI_SET_DEF_CLASS(CS_VxAviDscDef)
CS_AVI_SET_DEF_CLASS(CS_FlashAviDscDef)
CS_AVI_SET_DEF_CLASS(CS_VxAviSetDef)
CS_AVI_SET_DEF_CLASS(CS_UsbStorageAviSetDef)
CS_AVI_SET_DEF_CLASS(CS_FlashAviSetDef)
CS_AVI_SET_DEF_CLASS(CS_HddAviSetDef)
CS_AVI_SET_DEF_CLASS(CS_SsdAviSetDef)
#undef CS_AVI_SET_DEF_CLASS

// The marker files of a medium, in its root or in its "AVF_INFO" folder: paths are built
// into the caller's buffer of 100 bytes (INT_ERCD_INTERNAL when the root is too long).
uint32_t CS_AviMakeAvfInfoDirPath(const char* root, char separator, char* buffer);
uint32_t CS_AviMakeAvfModelCfgPath(const char* root, char separator, char* buffer);
uint32_t CS_AviMakeAvfDiscBurnPath(const char* root, char separator, char* buffer);
uint32_t CS_AviMakeRootModelCfgPath(const char* root, char separator, char* buffer);
uint32_t CS_AviMakeRootDiscBurnPath(const char* root, char separator, char* buffer);
// 0 when nothing is there.
uint32_t CS_AviRemoveFileIfExist(const char* path);
uint32_t CS_AviRemoveAvfModelCfgFile(char* buffer, const char* root, char separator);
uint32_t CS_AviRemoveAvfDiscBurnFile(char* buffer, const char* root, char separator);
uint32_t CS_AviRemoveRootModelCfgFile(char* buffer, const char* root, char separator);
uint32_t CS_AviRemoveRootDiscBurnFile(char* buffer, const char* root, char separator);
// Makes sure the folder in the buffer exists (a file of that name is removed first).
uint32_t CS_AviMakeAvfInfoDir(const char* buffer);
// Creates the file with the data (none: empty), hidden and system.
uint32_t CS_AviWriteWholeFile(const char* path, const void* data, uint8_t size);
uint32_t CS_AviWriteAvfModelCfgFile(char* buffer, const char* root, char separator, const void* data, uint8_t size);
uint32_t CS_AviWriteAvfDiscBurnFile(char* buffer, const char* root, char separator);
uint32_t CS_AviWriteRootModelCfgFile(char* buffer, const char* root, char separator, const void* data, uint8_t size);
uint32_t CS_AviWriteRootDiscBurnFile(char* buffer, const char* root, char separator);

class CS_AviMonTable {
public:
    static const char* GetFuncText(uint32_t module, uint32_t functionNumber);
    static const char* GetErrorText(uint32_t module, uint32_t errorCode);
    static const char* GetIntErrText(uint32_t internalErrorCode);
    static const char* GetParamText(uint32_t module);
};

// The judge of a folder's or an entry's consistency, made on the stack by the library and
// the engines (the accessor names it CS_AviAcsr::ConsistencyChecker).
class CS_AviConsistencyChecker {
public:
    virtual ~CS_AviConsistencyChecker();
    uint32_t JudgeFolder(uint32_t mode, uint32_t hasEntry, uint32_t registered, uint32_t fileFound,
                         uint32_t checkFlag, uint32_t timeEqual, uint32_t sizeEqual, uint32_t* verdict);
    uint32_t JudgeEntry(uint32_t mode, uint32_t found, uint32_t condA, uint32_t condB, uint32_t condC,
                        uint32_t* verdict);
};
