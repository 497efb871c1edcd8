// The media core library: its process-wide state and its start.
//
// Two entries start it. The runtime start, Init(MprCoreInitData), takes the memory
// configuration the application hands over and brings the runtime up in order (counted
// allocation, non-cached memory, the work areas, the log time, the event log, the console
// and the console commands) and starts the core thread, whose body (entry 0 of the function
// table) is the console loop. The library start, Init(MprCoreCreateParam), is what the media
// core interface runs at its creation: it checks and keeps the product name, vendor id and
// TV system, runs the runtime start over the work area set before, then the modules above
// the runtime, writes the start-up records and marks the library initialised.
//
// The library also keeps the event callback through which core events reach the
// application, and the three self-check codes, which stay issued until cleared: a
// callback registered late still hears of the codes issued before it.
#pragma once

#include "mpr/memlib/mem_config.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/utils/mpr_types.h"

class MprUtil_Thread;

struct MprCoreInitData {
    UInt32 workAreaPhysical;  // the media core's work area (logs, console rings)
    UInt32 workAreaSize;
    UInt32 streamAreaNum;     // shared stream areas that follow
    struct {
        UInt32 physical;
        UInt32 size;
        UInt32 type;  // 1 stream, 3 dual recording, 4 dubbing
    } streamArea[MemConfig::kMaxStreamAreas];
    UInt8 videoSystemPal;  // 1: 50 fields per second
};

// The library's creation record, as the interface object hands it over.
struct MprCoreCreateParam {
    const char* productName;  // at most 12 characters
    const char* vendorId;     // at most 24 characters
    UInt32 tvSystem;          // 0 NTSC, 1 PAL
    UInt8 pathSeparator;      // the character that path conversion turns into a backslash
};

class MprCore {
public:
    static constexpr UInt32 kOk = 0;
    static constexpr UInt32 kBadInitData = 5;
    static constexpr int kFuncNum = 10;
    static constexpr UInt32 kProductNameMax = 12;
    static constexpr UInt32 kVendorIdMax = 24;
    static constexpr UInt32 kCoreThreadTid = 31;

    // Self-check kinds: 0 the memory card is not usable, 4 the flash backup failed, 5 the
    // flash medium failed.
    static constexpr UInt32 kSelfCheckCard = 0;
    static constexpr UInt32 kSelfCheckFlashBackup = 4;
    static constexpr UInt32 kSelfCheckFlashMedium = 5;

    // The runtime start (above); 5 for a configuration without a work area.
    static UInt32 Init(const MprCoreInitData* data);
    static const MprCoreInitData* GetInitData();

    // The library start (above): 5 for a null record, a null or over-long text or a TV
    // system other than 0 and 1, and nothing changes; else 0 (or the runtime start's 5
    // when no work area was ever given).
    static UInt32 Init(const MprCoreCreateParam* param, UInt32 threadListArg);

    // Setters that must come before the library start: 10 after it.
    static UInt32 SetSupportContents(UInt32 contents);
    static UInt32 SetGpsModuleExist(bool exists);
    // 5 for a zero address or size; the start is rounded up to 4,096 and the size loses
    // 4,096 when the rounding moved the start.
    static UInt32 SetWorkArea(UInt32 address, UInt32 size);

    // 5 for a null callback. Re-sends 0x40008001 for every self-check code already issued
    // (kinds 0, 4, 5 in that order), each after its event-log record.
    static UInt32 RegisterCallback(MprCallbackFunc callback, UInt32 tgtId, void* callto);
    // Calls the registered callback; 0 when none is registered.
    static UInt32 SendEvent(UInt32 eventId, void* data, UInt32 size);
    // Kinds 0, 4 and 5 only; the kind is returned.
    static UInt32 IssueSelfCheckCode(UInt32 kind);
    static UInt32 ClearSelfCheckCode(UInt32 kind);
    static void ClearAllSelfCheckCodes();
    // After a resume of the media managers: every self-check code may be issued again
    // (the marks are forgotten without an event).
    static void ResetSelfCheckCodes();
    static bool IsSelfCheckIssued(UInt32 kind);

    // The core thread (identity 31, entry 0 of the function table): started once a start.
    static void StartThread();
    // The library's end, for a host program that starts the media core more than once (the
    // test programs, a case each): the core thread ends and is joined, and the library start
    // with its creation parameters, callback and self-check codes is forgotten, so that the
    // next start is a first one. On the camera the library lives as long as the process.
    static void End();

    // One 32-bit word of physical memory through "/dev/mem" (0 when it cannot be read).
    static UInt32 ReadPhysWord(UInt32 physical);
    // Reads ahead the pages 0x190000-0x390000 of the library file "/usr/dsc/rez/libmpr.so",
    // never past its end; 0, or 8 when the file cannot be opened or mapped.
    static MPR::ErrCd PrefetchLibrary();

    struct InitRecord {
        char productName[kProductNameMax + 1];
        char vendorId[kVendorIdMax + 1];
        UInt32 tvSystem;
        UInt32 word;  // the path separator
    };
    struct WorkArea {
        UInt32 valid;
        UInt32 start;
        UInt32 size;
    };

    static bool mb_isInit;
    static InitRecord m_initData;
    static MprCallbackFunc mp_callback;
    static UInt32 m_tgtID;
    static void* mp_callto;
    static UInt8 m_selfCheck[3];
    static UInt32 m_supportContents;
    static UInt32 m_supportMedia;
    static UInt32 m_supportDefinition;
    static bool mb_isGpsModuleExist;
    static WorkArea m_workArea;
    static MprUtil_Thread* m_thread_info;

    typedef void (*Func)();
    static Func pfunc_table[kFuncNum];
};
