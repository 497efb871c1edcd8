// BaseThumbnailReaderFilter: the thread-filter base of the thumbnail readers. On the read
// command the derived reader reads one content's thumbnail into the caller's buffer; the
// base records a 48-byte still-information entry for it in a ring and hands the pending
// entries to a still decoder through its output plug; the decoder gives them back when it
// has used them. Reading is bracketed by the drive monitor's access count. Commands 4
// ready, 5 read, 6 stop (any state), 7 terminate (not answered).
#pragma once

#include <cstdint>

#include "mpr/filter/base_filter.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/mpr_types.h"

class DriveMonitor;

class BaseThumbnailReaderFilter : public BaseThreadFilter {
public:
    enum State : UInt32 { ST_IDLE = 0, ST_READY = 1, ST_READ_DONE = 2, ST_TERMINATED = 3 };
    enum Command : UInt32 { CMD_READY = 4, CMD_READ = 5, CMD_STOP = 6, CMD_TERMINATE = 7 };
    enum ThumbnailType : UInt32 { TYPE_NORMAL = 0, TYPE_ORIG_CONTENT = 1, TYPE_INCONSISTENT = 2, TYPE_NOTHING = 3 };
    enum Result : UInt32 {
        ER_UNDEFINED_COMMAND = 0x7c800001, ER_CONTROL = 0x7c800002, ER_NO_STILL_INFO = 0x7c800003,
        ER_START_ACCESS = 0x7c800004, ER_STOP_ACCESS = 0x7c800005, ER_INVALID_STATE = 0x7c810001,
        ER_RING_FULL = 0x7cf10001, ER_ORIG_CONTENT = 0x7cf10002, ER_INCONSISTENT = 0x7cf10003,
        ER_NOTHING = 0x7cf10004
    };
    static constexpr UInt32 kLogMain = 147;

    struct InitParam {
        UInt32 capacity;
        UInt8 streamIdHigh;
    };
    struct StillInfoEntry {
        UInt16 streamId;
        UInt32 topAddress;  // physical
        UInt64 virtualPhysicalOffset;
        UInt32 size;
        UInt32 dispSizeX;
        UInt32 dispSizeY;
        UInt32 mainPictureSizeX;
        UInt32 mainPictureSizeY;
        UInt32 rotateDegree;
        UInt32 aspectRatio;  // 0 "4:3", 1 "16:9", 2 "1:1", 3 "Other"
    };
    static_assert(sizeof(StillInfoEntry) == 48, "still-information entry");

    // What the derived reader reports of one read.
    struct ReadResult {
        UInt32 thumbnailType;
        UInt32 imageSize;
        UInt32 dispSizeX;
        UInt32 dispSizeY;
        UInt32 mainSizeX;
        UInt32 mainSizeY;
        UInt32 aspectRatio;
    };

    BaseThumbnailReaderFilter(const InitParam* init, ThreadInfo::Tid tid);
    // Derived destructors call Terminate first.
    ~BaseThumbnailReaderFilter() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    void Terminate() override;
    // The read buffer (virtual address, size, virtual minus physical) and the drive monitor.
    void SetReadBuffer(uintptr_t address, UInt32 size, Int64 virtualPhysicalOffset, DriveMonitor* monitor);
    DecodeStillInfoOutputPlug* GetOutputPlug() { return mp_stillInfoPlug; }
    UInt32 GetState() const { return m_filterState; }
    static UInt32 Translate(UInt32 code);

    static UInt8 m_loadedStillNum;

    static UInt32 GetStillInfoList(BaseList* list, void* owner);
    static UInt32 DestructStillInfo(unsigned long count, void* owner);
    // The entry as GetStillInfoList hands it out, one line a field, on the message channel.
    static void DumpStillInfo(const StillInfoEntry& entry);

protected:
    virtual UInt32 ReadThumbnail(uintptr_t buffer, UInt32 bufferSize, ReadResult* result) = 0;
    virtual UInt32 CancelHook();
    virtual UInt32 ReadyHook();
    virtual UInt32 ContentInfoHook();

    // A line on the error channel ("THMR][ERR", switched by the "THMR" filter group): the
    // text, then " [" and the code in eight hexadecimal digits and "]" when there is one.
    static void PutErrorLine(const char* text, bool withCode, UInt32 code);
    // The line and the error record.
    static void Error(UInt32 record, const char* text, UInt32 code);

private:
    // The commands' transitions: ready from idle, read when ready, stop, terminate.
    static const FilterMachine<BaseThumbnailReaderFilter>& Machine();
    // A command out of its state: logged, ER_INVALID_STATE.
    static UInt32 Refuse(UInt32 record, const char* text);
    UInt32 ReadStep();

    bool m_threadEnded;
    UInt8 m_streamIdHigh;
    DecodeStillInfoOutputPlug* mp_stillInfoPlug;
    StillInfoEntry* mp_ring;
    Int32 m_readIndex;
    Int32 m_writeIndex;
    UInt32 m_capacity;
    UInt32 m_lastTopAddress;
    DriveMonitor* mp_driveMonitor;
    Int64 m_offset;
    uintptr_t m_bufferAddress;
    UInt32 m_bufferSize;
    mutable sys::Mutex m_ringMutex;
};

// The "THMR" console command and the three log channels of the family.
class ThumbnailReaderMcmd {
public:
    static MonCtrl m_err;
    static MonCtrl m_msg;
    static MonCtrl m_dbg;
    static MonFltTbl m_fltTbl[4];
    static const MonCmdTbl m_cmdSubTbl[2];

    static void Init();
    static int MonThumReader(long argc, char** argv);
    static int Disp(long argc, char** argv);
};
