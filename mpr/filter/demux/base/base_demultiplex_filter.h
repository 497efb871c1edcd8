// BaseDemultiplexFilter: the thread-filter base of the demultiplexers. It runs the derived
// demultiplexer's work as a cycle of three phases, each behind a readiness check the
// derived class answers: demultiplex (split what the reader delivered), transfer (move the
// split data to the decoders' buffers) and set-info (publish the access-unit information),
// then back to demultiplex, until a stop, an error or the end of the data. A check that
// answers "not yet" is asked again after 100 milliseconds, commands are taken meanwhile.
//
// Threads: Control and Terminate from any thread; Main, the hooks and the callbacks on the
// demultiplexer's own thread.
#pragma once

#include "mpr/filter/base_filter.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class BaseDemultiplexFilter : public BaseThreadFilter {
public:
    enum State : UInt32 { ST_STOP = 0, ST_DMX = 1, ST_XFER = 2, ST_SETINFO = 3, ST_TERMINATE = 4 };
    enum Command : UInt32 {
        CMD_DMX_NULL = 3, CMD_DMX_RUN = 4, CMD_DMX_STOP = 5, EVT_DMX_COMPLETE = 6, EVT_DMX_STOP_ERROR = 7,
        EVT_DMX_STOP_INTERNAL_ERROR = 8, LOCAL_EVT_DMX_TERMINATE = 10
    };
    enum Result : UInt32 {
        ER_CONTROL = 0x5b000001, ER_CONTROL_CODE = 0x5b000002, ER_ILLEGAL_CMD = 0x5b000003,
        ER_ILLEGAL_STATE = 0x5b000004, ER_RUN_RUNNING = 0x5b000005, ER_RUN_TERMINATED = 0x5b000006,
        ER_STOP_TERMINATED = 0x5b000008, ER_DMX_STATUS = 0x5b000009, ER_XFER_STATUS = 0x5b00000a
    };
    // Readiness statuses of the three checks.
    enum Status : Int32 { STATUS_RUN = 0, STATUS_NOT_YET = 1, STATUS_SKIP = 2, STATUS_COMPLETE = 3 };
    static constexpr UInt32 kLogMain = 129;
    static constexpr UInt32 kLogLevelItem = 0x101e700;

    explicit BaseDemultiplexFilter(ThreadInfo::Tid tid);
    // Derived destructors call Terminate first.
    ~BaseDemultiplexFilter() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    void Terminate() override;

    UInt32 GetState() const { return m_filterState; }
    static const char* StateName(UInt32 state);
    static const char* CommandName(UInt32 command);

protected:
    virtual UInt32 Run() = 0;
    virtual UInt32 Stop() = 0;
    virtual UInt32 CheckExecutableDemultiplex(Int32* p_status) = 0;
    virtual UInt32 demultiplex() = 0;
    virtual UInt32 CheckExecutableXfer(Int32* p_status) = 0;
    virtual UInt32 Xfer() = 0;
    virtual UInt32 CheckExecutableSetInfo(Int32* p_status) = 0;
    virtual UInt32 SetInfo() = 0;
    virtual UInt32 SetErrorInfo();

    // On (the base's choice): an error stop is reported one second after the failure.
    bool mb_errorReportDelay;

private:
    // Stop and run by state (answered with their results), terminate; the three working
    // states' steps.
    static const FilterMachine<BaseDemultiplexFilter>& Machine();
    void SetState(UInt32 state);
    void Report(UInt32 event, UInt32 value);
    void Error(UInt32 record, const char* text, UInt32 code, int line);
    int ErrorStop(UInt32 record, const char* text, UInt32 code, int line);
    // A command refused in the state: logged as `record` with its code, which it gives back.
    UInt32 Refuse(UInt32 record, const char* text, UInt32 code, int line);
    int ModeDmxProcess();
    int ModeXferProcess();
    int ModeSetInfoProcess();

    bool m_threadEnded;
};

// The demultiplexers' log switches (the group "BASED"; no console command).
class BaseDemultiplexMcmd {
public:
    static bool m_monFlagErr;
    static bool m_monFlagInfo;
    static bool m_monFlagFuncInOut;
    static const char* const m_strBaseDmxCmd;
    static const char* const m_strBaseDmx;
    static MonFltTbl m_baseDmxFilter[4];

    static void Init();
};

// Record dumps for the derived demultiplexers, printed whatever the switches.
class BaseDemultiplexMon {
public:
    // The access-unit information records as the decoders get them.
    struct AudioInfo {
        UInt8 infoType;
        UInt8 flags;  // bit 0 pts32, bits 2-3 ptsDtsFlags
        UInt8 auNum;
        UInt8 reserved;
        UInt32 auDataLength;
        UInt32 pts31_0;
        UInt8 number_of_frame_headers;
        UInt8 first_access_unit_pointer7_0;
        UInt8 first_access_unit_pointer15_8;
        UInt8 emphasisMuteFrame;  // bit 0 emphasis, bit 1 mute, bits 2-7 frame number
        UInt8 quantSamplingChannels;  // bits 0-1 word length, 2-3 sampling frequency, 4-7 channels
        UInt8 dynamic_range_control;
    };
    struct VideoInfo {
        UInt8 infoType;
        UInt8 flags;  // bit 0 pts32, bit 1 dts32, bits 2-3 ptsDtsFlags
        UInt8 auNum;
        UInt8 entry;  // bit 0 isEntryPoint
        UInt32 auDataLength;
        UInt32 pts31_0;
        UInt32 dts31_0;
    };
    static void DumpAudioInfo(UInt32 index, const AudioInfo* info);
    static void DumpVideoInfo(UInt32 index, const VideoInfo* info);
};
