// What the three file-copy filters share: the 160-byte file-copy record (FileInfo), the
// record and data plugs, the command, event and state codes, the command loop of their
// threads, the result-code layout and the conversion of the file system's results.
//
// A file copy is a chain reader -> buffer -> writer of thread filters. The buffer owns the
// stream buffer and the record tables and serves all four plugs with its callbacks; the
// reader and the writer call through their own plugs, so the buffer's callbacks run on the
// reader's and the writer's threads. The owner connects the plugs, registers its event
// callback with each filter and posts CMD_RUN to each.
#pragma once

#include <atomic>
#include <cstddef>

#include "mpr/filter/base_filter.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

// One file (or section of a file) to copy, the unit of the record stream. Sizes and offsets
// are in units of byteSize bytes; paths use backslashes.
struct FileInfo {
    enum InfoType : UInt32 { NORMAL = 1, ERROR = 2, CANCEL = 3 };
    enum FileType : UInt32 { BASIC = 0, OPTIONAL = 1 };

    UInt32 infoType;
    UInt32 byteSize;
    char srcPath[64];
    UInt32 offset;  // first unit to copy
    char dstPath[64];
    UInt32 dubSize;    // units to copy
    UInt32 padTop;     // units at the head replaced by padding
    UInt32 padBottom;  // units at the tail replaced by padding
    UInt32 fileType;   // an OPTIONAL file is neither counted nor reported by the writer
    UInt8 last;        // 1 on the last file of the job
    UInt8 reserved[3];
};
static_assert(sizeof(FileInfo) == 160, "a file-copy record is 160 bytes");
static_assert(offsetof(FileInfo, offset) == 72 && offsetof(FileInfo, dstPath) == 76 &&
                  offsetof(FileInfo, dubSize) == 140 && offsetof(FileInfo, last) == 156,
              "file-copy record layout");

// Records (counted in records) and FileBody data (counted in bytes, one area or two where
// the stream buffer wraps).
MPR_TYPED_PLUG_PAIR(FileInfo)
MPR_TYPED_PLUG_PAIR(FileBody)

// The four print channels of one filter's console (FILERD, FILEBF, FILEWT).
struct FileCopyMonChannels {
    MonCtrl* cmd;
    MonCtrl* err;
    MonCtrl* msg;
    MonCtrl* dbg;
};

class FileCopyThreadFilter : public BaseThreadFilter {
public:
    enum Command : UInt32 { CMD_RUN = 0x1001, CMD_STOP = 0x1002, CMD_CANCEL = 0x1003, LOCAL_CMD_TERMINATE = 0x3001 };
    // 0x2002 is EVT_READ_END, EVT_BUFFER_END or EVT_WRITE_END after the filter.
    enum Event : UInt32 { EVT_ERROR = 0x2001, EVT_END = 0x2002, EVT_WRITE_ONE_FILE = 0x2003 };
    enum State : UInt32 { STATE_STOP = 0, STATE_RUN = 1, STATE_TERMINATE = 2 };
    // Low parts of the result codes common to the three filters.
    enum CommonResult : UInt32 {
        R_POST_FAILED = 0x000001,
        R_BAD_STATE = 0x000002,
        R_UNDEFINED_COMMAND = 0x000003,
        R_TERMINATE_RETRY_OVER = 0x000004,
        R_NOT_INITIALISED = 0x000005,
    };
    static constexpr int kTerminateAttempts = 12;
    static constexpr UInt32 kSuspendMs = 500;

    // What tells one filter from another: its result codes' top byte, its event-log main
    // id, its console's channels, the name of its 0x2002 event and its source file name.
    struct Identity {
        UInt32 codeTop;  // 0x70 reader, 0x71 writer, 0x72 buffer
        UInt32 logMain;  // 144 reader, 145 buffer, 146 writer
        FileCopyMonChannels mon;
        const char* endEventName;
        const char* endLine;  // " ReadEnd." ...
        const char* sourceFile;
        bool hasCancel;       // the reader's CMD_CANCEL
        bool hasOneFileEvent;  // the writer's EVT_WRITE_ONE_FILE
    };

    // Derived destructors call Terminate first.
    ~FileCopyThreadFilter() override;

    // Posts the command, waiting for room; 0, or the filter's 0x..000001.
    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    // LOCAL_CMD_TERMINATE (at most 12 attempts, 100 ms apart) while the loop runs, then the
    // join; a second call only joins.
    void Terminate() override;

    UInt32 GetState() const { return m_state.load(std::memory_order_acquire); }
    bool IsMainRunning() const { return mb_mainRunning.load(std::memory_order_acquire) != 0; }

    // A file-system result as this filter's code: 0 stays 0, a known DFS result becomes
    // top byte | 0x0011xx, anything else the failing call's default code.
    UInt32 ConvDfsError(UInt32 dfsResult, UInt32 defaultCode) const;

protected:
    FileCopyThreadFilter(ThreadInfo::Tid tid, const Identity& identity);

    UInt32 Code(UInt32 low) const { return (m_identity.codeTop << 24) | low; }

    // The filter's parts of the command loop, on its own thread.
    virtual UInt32 Run() = 0;
    virtual UInt32 Stop() = 0;
    // One work step in STATE_RUN; sets mb_suspend when it cannot progress.
    virtual void Step() = 0;
    // A failed CMD_RUN's clean-up (Stop; the writer forces its stop).
    virtual void AfterRunFailed();
    virtual void OnStopCommand();
    virtual void OnCancelCommand();

    void SetState(UInt32 state);
    void Report(UInt32 event, const void* payload, UInt32 size);
    void Answer(UInt32 command, const void* payload, UInt32 size);
    // The error line ("[Error] message 0x........ file(line)"; without a message the code
    // alone) and the error records; returns the code.
    UInt32 Error(UInt32 code, const char* message, UInt32 line) const;
    // A failed file-system call: its two error lines and the converted code.
    UInt32 DfsError(UInt32 dfsResult, UInt32 defaultCode, const char* call, const char* convText, UInt32 line) const;
    // The job's normal end: its record and end line.
    void EndLine() const;
    const Identity& Ident() const { return m_identity; }
    const char* CommandName(UInt32 code, char* buffer) const;
    void Trace(const char* prefix, UInt32 code, bool isEvent) const;

    std::atomic<UInt8> mb_mainRunning;
    UInt8 mb_setInitParam;
    UInt8 mb_suspend;

private:
    // Run from stop, stop, cancel (where the family has it), terminate; a work step a turn
    // while running.
    static const FilterMachine<FileCopyThreadFilter>& Machine();
    // The command wait while running: none, or kSuspendMs once after a step that could not go on.
    int RunWait();
    // The log's function code of Main (the copy variant's own one).
    UInt32 MainFunction() const;

    Identity m_identity;
    std::atomic<UInt32> m_state;
    bool mb_terminating;
};

// Splits a backslash path at its last backslash: none -> empty directory and the whole
// path as the name; the first character -> "\" and the rest; elsewhere the two sides.
// The three buffers hold 256 bytes each.
UInt32 FileCopySplitPath(const char* path, char* dir, char* name);
