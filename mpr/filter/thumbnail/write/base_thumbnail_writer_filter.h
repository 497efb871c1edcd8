// BaseThumbnailWriterFilter: the thread-filter base of the thumbnail writers. On the write
// command it packs the designated thumbnail data into the index-thumbnail memory (a length
// word, then the data) and lets the derived writer write or register it, inside a drive
// access bracket. Commands 4 ready, 5 write, 6 stop, 7 terminate (not answered).
#pragma once

#include "mpr/filter/base_filter.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/filter/thumbnail/write/dcf_if.h"
#include "mpr/utils/mpr_types.h"

class DriveMonitor;

class BaseThumbnailWriterFilter : public BaseThreadFilter {
public:
    enum State : UInt32 { ST_IDLE = 0, ST_READY = 1, ST_TERMINATED = 2 };
    enum Command : UInt32 { CMD_READY = 4, CMD_WRITE = 5, CMD_STOP = 6, CMD_TERMINATE = 7 };
    enum Result : UInt32 {
        ER_UNDEFINED_COMMAND = 0x64800001, ER_CONTROL = 0x64800002, ER_PACK = 0x64800003,
        ER_START_ACCESS = 0x64800004, ER_STOP_ACCESS = 0x64800005, ER_REGISTER = 0x64800007,
        ER_INVALID_STATE = 0x64810001
    };
    static constexpr UInt32 kLogMain = 148;

    struct InitParam {
        const UInt32* ownerReference;
        void* workAddress;  // the index-thumbnail memory
        UInt32 Size;
    };
    struct WriteTargetParam {
        DriveMonitor* p_driveMonitor;
        UInt32 entryId[3];
        const void* ThmbnailDataAddress;
        UInt32 Size;
    };

    BaseThumbnailWriterFilter(const InitParam* init, ThreadInfo::Tid tid);
    // Derived destructors call Terminate first.
    ~BaseThumbnailWriterFilter() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    UInt32 SetWriteTarget(const WriteTargetParam* target);
    void Terminate() override;
    UInt32 GetState() const { return m_filterState; }
    // The translation of DCF and file-layer codes, or the default.
    static UInt32 Translate(UInt32 code, UInt32 fallback);

protected:
    // The index-thumbnail memory, or null when no thumbnail data was designated.
    virtual UInt32 Write(void* indexThumbnailMemory) = 0;

    // "[THMW][ERR]", the text, " [", the code in 8 hex digits, "]".
    static void PrintError(const char* text, UInt32 code);

    InitParam m_init;
    WriteTargetParam m_target;
    dcf_If m_dcf;

private:
    // The commands' transitions: ready from idle, write and stop when ready, terminate.
    static const FilterMachine<BaseThumbnailWriterFilter>& Machine();
    UInt32 WriteStep();
    void Error(UInt32 record, const char* text, UInt32 code);
    // A command out of its state: logged, ER_INVALID_STATE.
    UInt32 Refuse(UInt32 record, const char* text);

    bool m_threadEnded;
};

// The DCF writer: registers the content through the DCF interface.
class DcfThumbnailWriterFilter : public BaseThumbnailWriterFilter {
public:
    DcfThumbnailWriterFilter(const InitParam* init, ThreadInfo::Tid tid);
    ~DcfThumbnailWriterFilter() override;

protected:
    UInt32 Write(void* indexThumbnailMemory) override;
};

// The "THMW" console command and the three log channels of the family.
class ThumbnailWriterMcmd {
public:
    static MonCtrl m_err;
    static MonCtrl m_msg;
    static MonCtrl m_dbg;
    static MonFltTbl m_fltTbl[4];
    static const MonCmdTbl m_cmdSubTbl[2];

    static void Init();
    static int MonThumWriter(long argc, char** argv);
    static int Disp(long argc, char** argv);
};
